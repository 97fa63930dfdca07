#!/usr/bin/env bash
# Whole-process benchmark: bench/run.sh [RUNS]   (RUNS per command, default 7)
# Builds the bench preset, writes two kinds of pictures (bench/make_pictures.cpp: the "scene" and a
# noisy "plasma") at every depth, 4000x3000 and 1000x1000, and times on the same files and in one
# run `pallisk SOURCE TARGET 30` and one call of the exported Pallisk (bench/call_pallisk.cpp)
# against `cp` (the floor) and against the round trip (decode, encode at the same depth) of
# ImageMagick's /usr/bin/convert and of Pillow (timed inside Python: bench/pillow_roundtrip.py).
# Prints medians, the ratios against their targets, pallisk's peak resident memory (also on a
# 16384x16383 24-bit picture of 805 MB made on first use), how the cost grows from 1000x1000 to
# 4000x3000, and batch mode on one and two cores, as Markdown (also left in
# $KORVEL_BENCH_DIR/results.md). Set KORVEL_BENCH_BIG=0 to skip the 805 MB picture.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
work=${KORVEL_BENCH_DIR:-/tmp/korvel-bench}

tools/install-packages.sh cmake g++ make libbenchmark-dev hyperfine imagemagick python3-pil time

cmake --preset bench >/dev/null
cmake --build --preset bench -j"$(nproc)" >/dev/null
pallisk=$PWD/build/bench/cli/pallisk
call=$PWD/build/bench/bench/call_pallisk  # the exported Pallisk, without the command's file handling
convert=/usr/bin/convert  # not whatever convert comes first on PATH
python=/usr/bin/python3

mkdir -p "$work/pictures" "$work/out" "$work/json" "$work/batch-out"
generator=build/bench/bench/make_pictures
picture() {  # KIND WIDTH HEIGHT [DEPTH...]: writes the pictures unless they are up to date
  local kind=$1 width=$2 height=$3 depth=32
  shift 3
  [ $# -gt 0 ] && depth=${!#}
  local last=$work/pictures/${kind}_${width}x${height}_$depth.bmp
  if [ ! -e "$last" ] || [ "$generator" -nt "$last" ]; then
    echo "writing the $kind ${width}x$height pictures" >&2
    "$generator" "$kind" "$work/pictures" "$width" "$height" "$@" >/dev/null
  fi
}
peak_kib() {  # SOURCE: pallisk's largest peak resident memory over three runs, in KiB
  local peak=0 kib
  for _ in 1 2 3; do
    kib=$(/usr/bin/time -f %M "$pallisk" "$1" "$work/out/pallisk.bmp" 30 2>&1 >/dev/null)
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  echo "$peak"
}

for kind in scene plasma; do
  for size in 4000x3000 1000x1000; do
    picture "$kind" ${size/x/ }
    for depth in 1 4 8 16 24 32; do
      src=$work/pictures/${kind}_${size}_$depth.bmp
      name=${kind}_${size}_$depth
      cmds=(-n cp "cp $src $work/out/cp.bmp" -n pallisk "$pallisk $src $work/out/pallisk.bmp 30"
        -n call "$call $src $work/out/call.bmp 30")
      if [ "$size" = 4000x3000 ]; then
        # BMP3 has no 32-bit form in ImageMagick; its BMP (v5) writer keeps alpha at 32 bits.
        case $depth in
          16) im="$convert $src -define bmp:subtype=RGB565 -compress None BMP3:$work/out/im.bmp" ;;
          32) im="$convert $src -alpha on -compress None BMP:$work/out/im.bmp" ;;
          *) im="$convert $src -compress None BMP3:$work/out/im.bmp" ;;
        esac
        cmds+=(-n imagemagick "$im")
      fi
      echo "timing $kind $size at $depth bits" >&2
      hyperfine -N --style none --warmup 2 --runs "$runs" \
        --export-json "$work/json/$name.json" "${cmds[@]}" >/dev/null 2>>"$work/hyperfine.log"
      if [ "$size" = 4000x3000 ]; then
        "$python" bench/pillow_roundtrip.py "$src" "$work/out/pil.bmp" "$runs" \
          "$work/json/${name}_pillow.json"
        peak_kib "$src" >"$work/json/$name.rss"
      fi
    done
  done
done

# Memory on a picture far larger than any buffer pallisk may hold: 16384x16383 at 24 bits.
if [ "${KORVEL_BENCH_BIG:-1}" != 0 ]; then
  picture scene 16384 16383 24
  echo "timing the 16384x16383 picture" >&2
  /usr/bin/time -f "%e %U %S %M" -o "$work/json/big.time" \
    "$pallisk" "$work/pictures/scene_16384x16383_24.bmp" "$work/out/big.bmp" 30
  rm -f "$work/out/big.bmp"
fi

# Batch mode: twelve pictures (every depth, twice) on one core and on two.
batch=()
for depth in 1 4 8 16 24 32; do
  for copy in a b; do
    ln -sf "$work/pictures/scene_4000x3000_$depth.bmp" "$work/pictures/batch_${depth}_$copy.bmp"
    batch+=("$work/pictures/batch_${depth}_$copy.bmp")
  done
done
echo "timing batch mode" >&2
hyperfine -N --style none --warmup 1 --runs "$runs" --export-json "$work/json/batch.json" \
  -n "one core" "$pallisk --out-dir $work/batch-out -j 1 30 ${batch[*]}" \
  -n "two cores" "$pallisk --out-dir $work/batch-out -j 2 30 ${batch[*]}" >/dev/null 2>>"$work/hyperfine.log"

commit=$(git rev-parse --short HEAD)
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' build/bench/CMakeCache.txt)
"$python" bench/summarise.py "$work" "$commit" "$("$compiler" --version | head -1)" |
  tee "$work/results.md"
