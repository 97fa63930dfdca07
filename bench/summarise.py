# Turns the timings bench/run.sh leaves in WORK/json into the Markdown tables of bench/RESULTS.md:
#   /usr/bin/python3 bench/summarise.py WORK COMMIT COMPILER [SECOND_WORK]
# Wall-clock medians give the ratios the targets name; CPU time (user + system, means) is shown
# beside them because on a shared machine other processes stretch wall time far more than CPU time.
# With SECOND_WORK, the work folder of a second run, a figure that run does not reproduce within
# 20% is shown as "n.r." instead, so that only confirmed figures are reported.
import json
import os
import platform
import sys

work, commit, compiler = sys.argv[1:4]
second = sys.argv[4] if len(sys.argv) > 4 else None
cpu = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo")
            if line.startswith("model name")), platform.machine())
RSS_BOUND_MIB = 8
DEPTHS = (1, 4, 8, 16, 24, 32)


def results(folder, name):
    with open(os.path.join(folder, "json", name + ".json")) as f:
        return {r["command"]: r for r in json.load(f)["results"]}


def wall(r):
    return r["median"]


def cpu_time(r):
    return r["user"] + r["system"]


def figures(folder, kind, depth):
    """Every figure of one table row, by column."""
    name = f"{kind}_4000x3000_{depth}"
    big, small = results(folder, name), results(folder, f"{kind}_1000x1000_{depth}")
    cp, pk, call, im = big["cp"], big["pallisk"], big["call"], big["imagemagick"]
    pil = results(folder, name + "_pillow")["pillow"]
    peer = min(wall(im), wall(pil))
    rss = int(open(os.path.join(folder, "json", name + ".rss")).read()) / 1024
    return {"cp": wall(cp), "pallisk": wall(pk), "call": wall(call), "im": wall(im),
            "pil": wall(pil), "cp_ratio": wall(pk) / wall(cp),
            "cpu_cp_ratio": cpu_time(pk) / cpu_time(cp), "peer_ratio": wall(pk) / peer,
            "cpu_peer_ratio": cpu_time(pk) / min(cpu_time(im), cpu_time(pil)), "rss": rss,
            "growth": wall(pk) / wall(small["pallisk"])}


def shown(key, first, again, digits, bound=None, unit=""):
    """The first run's figure, its verdict against `bound`, or n.r. when the second run differs."""
    value = first[key]
    if again is not None and abs(value - again[key]) > 0.2 * max(value, again[key]):
        return "n.r."
    text = f"{value:.{digits}f}{unit}"
    if bound is not None:
        text += " (yes)" if value <= bound else " (**NO**)"
    return text


print(f"Machine: {cpu}, {os.cpu_count()} cores; compiler: {compiler}; commit {commit}; "
      f"load average at the end {os.getloadavg()[0]:.1f}.\n")
print("Wall-clock medians in seconds, threshold 30; CPU = user + system. Peers: ImageMagick's "
      "convert as a command, Pillow timed inside Python (bench/pillow_roundtrip.py)." +
      (" n.r.: not reproduced within 20% by the second run." if second else ""))
for kind in ("scene", "plasma"):
    print(f"\n{kind}, 4000x3000 (12 Mpixel):\n")
    print("| bits | cp | pallisk | Pallisk call | ImageMagick | Pillow "
          "| pallisk / cp (<= 2.0, aim 1.5) | CPU pallisk / cp "
          "| pallisk / faster peer (<= 0.45) | CPU pallisk / faster peer "
          f"| peak RSS MiB (<= {RSS_BOUND_MIB}) | 4000x3000 / 1000x1000 (<= 12.5) |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for depth in DEPTHS:
        f = figures(work, kind, depth)
        g = figures(second, kind, depth) if second else None
        cells = [shown(k, f, g, 4) for k in ("cp", "pallisk", "call", "im", "pil")]
        cells += [shown("cp_ratio", f, g, 2, 2.0), shown("cpu_cp_ratio", f, g, 2),
                  shown("peer_ratio", f, g, 3, 0.45), shown("cpu_peer_ratio", f, g, 3),
                  shown("rss", f, g, 1, RSS_BOUND_MIB), shown("growth", f, g, 1, 12.5)]
        print(f"| {depth} | " + " | ".join(cells) + " |")
def big_figures(folder):
    path = os.path.join(folder, "json", "big.time")
    if not os.path.exists(path):
        return None
    seconds, user, system, kib = open(path).read().split()[-4:]
    return {"wall": float(seconds), "cpu": float(user) + float(system), "rss": int(kib) / 1024}


big = big_figures(work)
if big:
    again = big_figures(second) if second else None
    print(f"\n16384x16383 at 24 bits (805 MB), one run: {shown('wall', big, again, 2, unit=' s')} "
          f"wall, {shown('cpu', big, again, 2, unit=' s')} CPU, peak RSS "
          f"{shown('rss', big, again, 1, RSS_BOUND_MIB, ' MiB')} against {RSS_BOUND_MIB} MiB.")
batch = {k: wall(r) for k, r in results(work, "batch").items()}
again = {k: wall(r) for k, r in results(second, "batch").items()} if second else None
batch["speed-up"] = batch["one core"] / batch["two cores"]
if again:
    again["speed-up"] = again["one core"] / again["two cores"]
print(f"\nBatch mode, 12 scene files of 4000x3000 (every depth twice), wall-clock medians: "
      f"-j 1 {shown('one core', batch, again, 3, unit=' s')}, "
      f"-j 2 {shown('two cores', batch, again, 3, unit=' s')}, "
      f"speed-up {shown('speed-up', batch, again, 2, unit='x')} on two cores.")
