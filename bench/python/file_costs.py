"""Per-file costs of whitening on this machine, phase by phase, for docs/scaling.md:

    PYTHONPATH=build/release/python /usr/bin/python3 bench/python/file_costs.py WORK_DIR

open (open and close an existing file), read (the whole file, from the page cache), whiten
(korvel.whiten into /dev/null, which is written in place: reading, filtering and encoding),
write (the same bytes into a new file, closed), rename (a file onto another in one folder), and
the whole korvel.whiten into a folder. Medians in milliseconds over many files.
"""

from __future__ import annotations

import os
import shutil
import statistics
import sys
import time
from pathlib import Path

import numpy as np

import korvel


def median_ms(action, items) -> float:
    times = []
    for item in items:
        start = time.perf_counter()
        action(item)
        times.append(time.perf_counter() - start)
    return 1000 * statistics.median(times)


def main() -> None:
    work = Path(sys.argv[1])
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    rng = np.random.default_rng(3)
    print(f"load average: {os.getloadavg()[0]:.1f}\n")
    print("| picture | bytes | open | read | whiten | write | rename | korvel.whiten, all |")
    print("|---|---|---|---|---|---|---|---|")
    for width, height in ((1000, 1000), (4000, 3000)):
        count = 40 if width == 1000 else 8
        pixels = rng.integers(0, 256, size=(height, width, 3), dtype=np.uint8)
        first = work / f"src_{width}_0.bmp"
        korvel.Image.from_numpy(pixels).save(first)
        data = first.read_bytes()
        sources = [first] + [work / f"src_{width}_{i}.bmp" for i in range(1, count)]
        for s in sources[1:]:
            s.write_bytes(data)

        def read(path: Path) -> None:
            with open(path, "rb") as f:
                while f.read(1 << 20):
                    pass

        for s in sources:  # into the page cache
            read(s)
        opened = median_ms(lambda p: os.close(os.open(p, os.O_RDONLY)), sources)
        read_ms = median_ms(read, sources)
        whiten = median_ms(lambda p: korvel.whiten(p, "/dev/null", 30), sources)

        def write(i: int) -> None:
            with open(work / f"w_{width}_{i}.bmp", "wb") as f:
                f.write(data)

        write_ms = median_ms(write, range(count))
        for i in range(count):
            (work / f"r_{width}_{i}.bmp").write_bytes(b"x")
        renamed = median_ms(
            lambda i: os.rename(work / f"r_{width}_{i}.bmp", work / f"w_{width}_{i}.bmp"),
            range(count))
        whole = median_ms(lambda p: korvel.whiten(p, work / ("out_" + p.name), 30), sources)
        print(f"| {width}x{height}, 24 bits | {len(data)} | {opened:.3f} | {read_ms:.2f} | "
              f"{whiten:.2f} | {write_ms:.2f} | {renamed:.3f} | {whole:.2f} |")
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
