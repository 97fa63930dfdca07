# Turns the timings bench/run.sh leaves in WORK/json into the Markdown tables of bench/RESULTS.md:
#   /usr/bin/python3 bench/summarise.py WORK COMMIT COMPILER
# Wall-clock medians give the ratios the targets name; CPU time (user + system, means) is shown
# beside them because on a shared machine other processes stretch wall time far more than CPU time.
import json
import os
import platform
import sys

work, commit, compiler = sys.argv[1:4]
cpu = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo")
            if line.startswith("model name")), platform.machine())
RSS_BOUND_MIB = 8


def results(name):
    with open(os.path.join(work, "json", name + ".json")) as f:
        return {r["command"]: r for r in json.load(f)["results"]}


def wall(r):
    return r["median"]


def cpu_time(r):
    return r["user"] + r["system"]


def ok(good):
    return "yes" if good else "**NO**"


print(f"Machine: {cpu}, {os.cpu_count()} cores; compiler: {compiler}; commit {commit}; "
      f"load average at the end {os.getloadavg()[0]:.1f}.\n")
print("Wall-clock medians in seconds, threshold 30; CPU = user + system. Peers: ImageMagick's "
      "convert as a command, Pillow timed inside Python (bench/pillow_roundtrip.py).")
for kind in ("scene", "plasma"):
    print(f"\n{kind}, 4000x3000 (12 Mpixel):\n")
    print("| bits | cp | pallisk | Pallisk call | ImageMagick | Pillow "
          "| pallisk / cp (<= 2.0, aim 1.5) | CPU pallisk / cp "
          "| pallisk / faster peer (<= 0.45) | CPU pallisk / faster peer "
          f"| peak RSS MiB (<= {RSS_BOUND_MIB}) | 4000x3000 / 1000x1000 (<= 12.5) |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for depth in (1, 4, 8, 16, 24, 32):
        name = f"{kind}_4000x3000_{depth}"
        big, small = results(name), results(f"{kind}_1000x1000_{depth}")
        cp, pk, call, im = big["cp"], big["pallisk"], big["call"], big["imagemagick"]
        pil = results(name + "_pillow")["pillow"]
        peer = min(wall(im), wall(pil))
        cpu_peer = min(cpu_time(im), cpu_time(pil))
        rss = int(open(os.path.join(work, "json", name + ".rss")).read()) / 1024
        growth = wall(pk) / wall(small["pallisk"])
        ratio = wall(pk) / wall(cp)
        print(f"| {depth} | {wall(cp):.4f} | {wall(pk):.4f} | {wall(call):.4f} | {wall(im):.4f} "
              f"| {wall(pil):.4f} | {ratio:.2f} ({ok(ratio <= 2.0)}) "
              f"| {cpu_time(pk) / cpu_time(cp):.2f} "
              f"| {wall(pk) / peer:.3f} ({ok(wall(pk) / peer <= 0.45)}) "
              f"| {cpu_time(pk) / cpu_peer:.3f} "
              f"| {rss:.1f} ({ok(rss <= RSS_BOUND_MIB)}) "
              f"| {growth:.1f} ({ok(growth <= 12.5)}) |")
big = os.path.join(work, "json", "big.time")
if os.path.exists(big):
    seconds, user, system, kib = open(big).read().split()[-4:]
    mib = int(kib) / 1024
    print(f"\n16384x16383 at 24 bits (805 MB), one run: {float(seconds):.2f} s wall, "
          f"{float(user) + float(system):.2f} s CPU, peak RSS {mib:.1f} MiB "
          f"(<= {RSS_BOUND_MIB}: {ok(mib <= RSS_BOUND_MIB)}).")
batch = results("batch")
one, two = wall(batch["one core"]), wall(batch["two cores"])
print(f"\nBatch mode, 12 scene files of 4000x3000 (every depth twice), wall-clock medians: "
      f"-j 1 {one:.3f} s, -j 2 {two:.3f} s, speed-up {one / two:.2f}x on two cores.")
