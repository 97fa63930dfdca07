# Pillow's bilinear resize for the rescale benchmark, timed inside one interpreter as a Pillow user
# would run it (starting Python and importing Pillow left out):
#   /usr/bin/python3 bench/pillow_resize.py SOURCE TARGET PERCENT [RUNS]
# Each run opens SOURCE, resizes it to PERCENT of its size with Image.BILINEAR and saves TARGET as
# BMP; after two warm-ups, prints the median, least and greatest wall-clock and CPU seconds of
# RUNS runs (default 7). On a busy machine, compare CPU seconds.
import statistics
import sys
import time

from PIL import Image


def resize(source: str, target: str, percent: int) -> None:
    with Image.open(source) as image:
        size = (image.width * percent // 100, image.height * percent // 100)
        image.resize(size, Image.BILINEAR).save(target, "BMP")


def main() -> None:
    source, target, percent = sys.argv[1], sys.argv[2], int(sys.argv[3])
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 7
    for _ in range(2):
        resize(source, target, percent)
    walls, cpus = [], []
    for _ in range(runs):
        before, cpu = time.perf_counter(), time.process_time()
        resize(source, target, percent)
        walls.append(time.perf_counter() - before)
        cpus.append(time.process_time() - cpu)
    for name, times in (("wall", walls), ("cpu", cpus)):
        print(f"{name} s: median {statistics.median(times):.3f}, min {min(times):.3f}, "
              f"max {max(times):.3f}")


if __name__ == "__main__":
    main()
