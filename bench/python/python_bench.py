"""Timings of the korvel Python module against the pallisk command, Pillow and batch mode.

    PYTHONPATH=build/release/python /usr/bin/python3 bench/python/python_bench.py \
        build/release/cli/pallisk WORK_DIR [--seed N] [--only whiten,numpy,threads,dask]

Prints Markdown tables of medians (seconds). Pictures are made by the module itself from NumPy
arrays (a smooth gradient with noise; indexed depths drawn from the standard palette), --seed
choosing other pictures for a second run. Each comparison alternates its two sides, so that a
change in the machine's load touches both alike.
"""

from __future__ import annotations

import argparse
import os
import shutil
import statistics
import subprocess
import threading
import time
from pathlib import Path
from typing import Callable

import numpy as np
from PIL import Image as PilImage

import korvel

DEPTHS = [1, 4, 8, 16, 24, 32]


def picture(path: Path, depth: int, width: int, height: int, seed: int) -> Path:
    if path.exists():
        return path
    rng = np.random.default_rng(seed * 100 + depth)
    y, x = np.mgrid[0:height, 0:width]
    base = np.stack([(x * 255 // width), (y * 255 // height), ((x + y) * 127 // (width + height))],
                    axis=-1)
    noisy = base + rng.integers(-20, 21, size=base.shape)
    pixels = np.clip(noisy, 0, 255).astype(np.uint8)
    if depth in (1, 4, 8):
        # Exact palette colours, so saving finds each one at once.
        palette = korvel.Image.from_numpy(np.zeros((1, 1, 3), np.uint8), bit_depth=depth).palette
        indices = (pixels[..., 0].astype(np.uint32) * len(palette)) // 256
        pixels = palette[indices]
    korvel.Image.from_numpy(pixels, bit_depth=depth).save(path)
    return path


def alternate(a: Callable[[], None], b: Callable[[], None], runs: int) -> tuple[float, float]:
    """Medians of a and b, run alternately after one warm-up each."""
    a(), b()
    times_a, times_b = [], []
    for _ in range(runs):
        for run, times in ((a, times_a), (b, times_b)):
            start = time.perf_counter()
            run()
            times.append(time.perf_counter() - start)
    return statistics.median(times_a), statistics.median(times_b)


def bench_whiten(pallisk: str, work: Path, seed: int, runs: int) -> None:
    print("korvel.whiten in a running interpreter against the pallisk command as a process "
          "(started from Python with subprocess.run), 4000x3000, threshold 30:\n")
    print("| bits | pallisk | korvel.whiten | ratio (<= 1.1) |\n|---|---|---|---|")
    for depth in DEPTHS:
        source = picture(work / f"big_{seed}_{depth}.bmp", depth, 4000, 3000, seed)
        out = work / "out.bmp"
        command, module = alternate(
            lambda: subprocess.run([pallisk, str(source), str(out), "30"], check=True),
            lambda: korvel.whiten(source, out, 30), runs)
        print(f"| {depth} | {command:.4f} | {module:.4f} | {module / command:.2f} |")
    print()


def bench_numpy(work: Path, seed: int, runs: int) -> None:
    print("korvel.load(p).to_numpy() against numpy.asarray(PIL.Image.open(p)), 4000x3000:\n")
    print("| bits | Pillow | korvel | ratio (<= 1.0) |\n|---|---|---|---|")
    for depth in (24, 32):
        source = picture(work / f"big_{seed}_{depth}.bmp", depth, 4000, 3000, seed)

        def pillow() -> None:
            with PilImage.open(source) as image:
                np.asarray(image)

        pil, ours = alternate(pillow, lambda: korvel.load(source).to_numpy(), runs)
        print(f"| {depth} | {pil:.4f} | {ours:.4f} | {ours / pil:.2f} |")
    print()


def bench_threads(work: Path, seed: int, runs: int) -> None:
    print("Two files whitened by two Python threads against one after the other, 4000x3000 at "
          "24 bits:\n")
    sources = [picture(work / f"big_{seed + k}_24.bmp", 24, 4000, 3000, seed + k) for k in (0, 1)]
    outs = [work / "t0.bmp", work / "t1.bmp"]

    def serial() -> None:
        for s, o in zip(sources, outs):
            korvel.whiten(s, o, 30)

    def threaded() -> None:
        workers = [threading.Thread(target=korvel.whiten, args=(s, o, 30))
                   for s, o in zip(sources, outs)]
        for w in workers:
            w.start()
        for w in workers:
            w.join()

    one, two = alternate(serial, threaded, runs)
    print("| serial | two threads | ratio (<= 0.6) |\n|---|---|---|")
    print(f"| {one:.4f} | {two:.4f} | {two / one:.2f} |\n")


def bench_dask(pallisk: str, work: Path, seed: int, runs: int) -> None:
    from distributed import Client, LocalCluster

    from korvel.distributed import whiten_many

    folder = work / f"many_{seed}"
    folder.mkdir(exist_ok=True)
    first = picture(folder / "f000.bmp", 24, 1000, 1000, seed)
    for i in range(1, 400):
        target = folder / f"f{i:03}.bmp"
        if not target.exists():
            shutil.copyfile(first, target)
    sources = sorted(str(p) for p in folder.glob("*.bmp"))
    out = work / "many_out"
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as client:

        def batch() -> None:
            subprocess.run([pallisk, "--out-dir", str(out), "-j", "2", "30", *sources], check=True)

        def dask() -> None:
            shutil.rmtree(out, ignore_errors=True)  # no journal: every file is done again
            report = whiten_many(sources, out, 30, scheduler=client, progress=False)
            assert report.ok and len(report.done) == len(sources)

        command, distributed = alternate(batch, dask, runs)
    print("400 files of 1000x1000 at 24 bits: Dask, 2 worker processes, against "
          "`pallisk --out-dir DIR -j 2`:\n")
    print("| pallisk -j 2 (files/s) | Dask (files/s) | throughput ratio (>= 0.8) "
          "| Dask per task (ms) |\n|---|---|---|---|")
    print(f"| {400 / command:.0f} | {400 / distributed:.0f} | {command / distributed:.2f} | "
          f"{1000 * (distributed - command) / 400 * 2:.2f} |\n")


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("pallisk")
    parser.add_argument("work", type=Path)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--only", default="whiten,numpy,threads,dask")
    args = parser.parse_args()
    args.work.mkdir(parents=True, exist_ok=True)
    print(f"load average at the start: {os.getloadavg()[0]:.1f}\n")
    only = args.only.split(",")
    if "whiten" in only:
        bench_whiten(args.pallisk, args.work, args.seed, args.runs)
    if "numpy" in only:
        bench_numpy(args.work, args.seed, args.runs)
    if "threads" in only:
        bench_threads(args.work, args.seed, args.runs)
    if "dask" in only:
        bench_dask(args.pallisk, args.work, args.seed, max(3, args.runs // 2))
    print(f"load average at the end: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
