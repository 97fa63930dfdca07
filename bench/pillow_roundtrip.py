# Pillow's round trip for the whole-process benchmark: decode a BMP file and encode it again.
#   /usr/bin/python3 bench/pillow_roundtrip.py SOURCE TARGET              one round trip
#   /usr/bin/python3 bench/pillow_roundtrip.py SOURCE TARGET RUNS JSON    timed, as hyperfine would
# A Pillow user converts inside a running interpreter, so the timed form leaves out what a single
# conversion per process would add: starting Python and importing Pillow (about 50 ms here, more
# than the whole round trip at 1 bit). It times RUNS round trips after two warm-ups, each from
# opening the source to the closed target, and writes wall-clock and CPU times in hyperfine's
# JSON layout under the command name "pillow".
# Pillow reads 32-bit files without alpha as RGB; they are written back at 32 bits (RGBA) so that
# the output keeps the source's depth. 4-bit files come back at 8 bits and 16-bit files at 24
# bits, the nearest depths Pillow can write.
import json
import resource
import statistics
import sys
import time

from PIL import Image


def round_trip(source, target):
    with open(source, "rb") as file:
        bits = int.from_bytes(file.read(30)[28:30], "little")
    with Image.open(source) as image:
        if bits == 32 and image.mode == "RGB":
            image = image.convert("RGBA")
        image.save(target, "BMP")


source, target = sys.argv[1], sys.argv[2]
if len(sys.argv) == 3:
    round_trip(source, target)
    sys.exit(0)
runs, export = int(sys.argv[3]), sys.argv[4]
for _ in range(2):
    round_trip(source, target)
walls, users, systems = [], [], []
for _ in range(runs):
    before, cpu = time.perf_counter(), resource.getrusage(resource.RUSAGE_SELF)
    round_trip(source, target)
    after = resource.getrusage(resource.RUSAGE_SELF)
    walls.append(time.perf_counter() - before)
    users.append(after.ru_utime - cpu.ru_utime)
    systems.append(after.ru_stime - cpu.ru_stime)
with open(export, "w") as file:
    json.dump({"results": [{"command": "pillow", "median": statistics.median(walls),
                            "mean": statistics.mean(walls), "user": statistics.mean(users),
                            "system": statistics.mean(systems), "times": walls}]}, file)
