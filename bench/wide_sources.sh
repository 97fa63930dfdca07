#!/usr/bin/env bash
# Whole-process benchmark of the forms only the wide reading takes, beside the bottom-up file of
# the same picture and depth: bench/wide_sources.sh [RUNS] [PALLISK] [MAIN_PALLISK]
# Writes two kinds of 4000x3000 pictures with ImageMagick (a smooth "gradient" with bands, which
# run lengths compress, and a noisy "plasma") at 8 and 24 bits, bottom-up; rewrites each with
# top-down rows, and the 8-bit ones as RLE8 (ImageMagick's encoder). Times `pallisk SOURCE
# TARGET 30` on each (median of RUNS, default 7, after a warm-up) and takes its peak resident
# memory (largest of three runs). With MAIN_PALLISK (a build from before the wide reading) it
# also times both builds on the bottom-up files, which the strict reading takes: the wide
# reading must cost them nothing. Prints Markdown.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
pallisk=${2:-$PWD/build/release/cli/pallisk}
main_pallisk=${3:-}
work=${KORVEL_BENCH_DIR:-/tmp/korvel-bench-wide}
convert=$(command -v convert-im6.q16 || echo /usr/bin/convert)
python=/usr/bin/python3
tools/install-packages.sh hyperfine imagemagick time python3 >/dev/null
mkdir -p "$work"

# Top-down rows: the same file with biHeight negated and the rows in the other order.
top_down() {  # SOURCE TARGET
  "$python" - "$1" "$2" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
offset, = struct.unpack_from("<I", data, 10)
width, height, _, depth = struct.unpack_from("<iiHH", data, 18)
row = (depth * width + 31) // 32 * 4
rows = [data[offset + r * row:offset + (r + 1) * row] for r in range(height)]
head = bytearray(data[:offset])
struct.pack_into("<i", head, 22, -height)
open(sys.argv[2], "wb").write(bytes(head) + b"".join(reversed(rows)))
PY
}

for kind in gradient plasma; do
  base=$work/$kind
  if [ ! -e "${base}_8_rle.bmp" ]; then
    echo "writing the $kind pictures" >&2
    if [ "$kind" = gradient ]; then
      "$convert" -size 4000x3000 gradient:navy-orange -fill white -draw "rectangle 400,300 1600,900" \
        -fill green -draw "circle 2800,1800 3400,2200" "${base}.png"
    else
      "$convert" -size 4000x3000 -seed 11 plasma:fractal "${base}.png"
    fi
    "$convert" "${base}.png" -type TrueColor -compress None "BMP3:${base}_24.bmp"
    # ImageMagick writes an 8-bit palette file run-length encoded unless told otherwise.
    "$convert" "${base}.png" -dither None -colors 250 -type Palette -compress None "BMP3:${base}_8.bmp"
    "$convert" "${base}_8.bmp" -compress RLE "BMP3:${base}_8_rle.bmp"
    top_down "${base}_24.bmp" "${base}_24_topdown.bmp"
    top_down "${base}_8.bmp" "${base}_8_topdown.bmp"
  fi
done

median() {  # JSON
  "$python" -c 'import json,sys; print("%.4f" % json.load(open(sys.argv[1]))["results"][0]["median"])' "$1"
}
timed() {  # PROGRAM SOURCE: the median seconds of one whitening
  hyperfine -N --style none --warmup 1 --runs "$runs" --export-json "$work/t.json" \
    "$1 $2 $work/out.bmp 30" >/dev/null 2>&1
  median "$work/t.json"
}
peak_mib() {  # SOURCE
  local peak=0 kib
  for _ in 1 2 3; do
    kib=$(/usr/bin/time -f %M "$pallisk" "$1" "$work/out.bmp" 30 2>&1 >/dev/null)
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  "$python" -c "print('%.1f' % ($peak / 1024))"
}

echo "| picture | bits | bottom-up s | top-down s | top-down / bottom-up | RLE8 s | RLE8 / bottom-up | peak MiB bottom-up, top-down, RLE8 |"
echo "|---|---|---|---|---|---|---|---|"
for kind in gradient plasma; do
  for depth in 8 24; do
    base=$work/${kind}_$depth
    bottom=$(timed "$pallisk" "$base.bmp")
    top=$(timed "$pallisk" "${base}_topdown.bmp")
    peaks="$(peak_mib "$base.bmp"), $(peak_mib "${base}_topdown.bmp")"
    rle="n.a." rle_ratio="n.a."
    if [ -e "${base}_rle.bmp" ]; then
      rle=$(timed "$pallisk" "${base}_rle.bmp")
      rle_ratio=$("$python" -c "print('%.2f' % ($rle / $bottom))")
      peaks="$peaks, $(peak_mib "${base}_rle.bmp")"
    fi
    ratio=$("$python" -c "print('%.2f' % ($top / $bottom))")
    echo "| $kind | $depth | $bottom | $top | $ratio | $rle | $rle_ratio | $peaks |"
  done
done

if [ -n "$main_pallisk" ]; then
  echo
  echo "| picture | bits | before the wide reading s | now s | now / before |"
  echo "|---|---|---|---|---|"
  for kind in gradient plasma; do
    for depth in 8 24; do
      src=$work/${kind}_$depth.bmp
      before=$(timed "$main_pallisk" "$src")
      now=$(timed "$pallisk" "$src")
      echo "| $kind | $depth | $before | $now | $("$python" -c "print('%.2f' % ($now / $before))") |"
    done
  done
fi
