#!/usr/bin/env bash
# Checks that two pallisk builds write byte-identical results, for performance work:
#   bench/compare_outputs.sh [--new-option OPTION] [--accepted-only] OLD_PALLISK NEW_PALLISK FILE_OR_DIR...
# --new-option gives the new build one more option (such as --strict, to compare a build that
# reads more forms with one that reads fewer); --accepted-only compares only the runs the old
# build completed (exit status 0), so that forms only the new build reads are left out.
# Every .bmp given (directories are searched) is run through both at thresholds -1, 0, 30 and
# 765, whole and cut short at several points (inside the headers, the palette and the rows), so
# that short and hostile files are covered as well as whole ones. Prints the first difference
# and exits 1 when any result or exit status differs.
# Then the same for `pallisk rescale`: every file in every mode (both cases) at values that
# shrink, keep and enlarge it, whole and cut short; and, when KORVEL_MAKE_PICTURES names
# bench/make_pictures, pictures of both kinds at every depth from 1x1 up.
set -euo pipefail
new_options=() accepted_only=0
while [ $# -gt 0 ]; do
  case $1 in
    --new-option) new_options+=("$2"); shift 2 ;;
    --accepted-only) accepted_only=1; shift ;;
    *) break ;;
  esac
done
old=$1 new=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=()
while IFS= read -r f; do files+=("$f"); done < <(find "$@" -name '*.bmp' -type f | sort)

checked=0
run_both() {  # source threshold label
  local rc_old=0 rc_new=0
  rm -f "$work/old.bmp" "$work/new.bmp"
  "$old" "$1" "$work/old.bmp" "$2" >/dev/null 2>&1 || rc_old=$?
  [ "$accepted_only" = 1 ] && [ "$rc_old" != 0 ] && return 0
  "$new" ${new_options[@]+"${new_options[@]}"} "$1" "$work/new.bmp" "$2" >/dev/null 2>&1 || rc_new=$?
  if [ "$rc_old" != "$rc_new" ]; then
    echo "DIFFERENT exit status ($rc_old, $rc_new): $3 threshold $2"
    exit 1
  fi
  if [ -e "$work/old.bmp" ] || [ -e "$work/new.bmp" ]; then
    if ! cmp -s "$work/old.bmp" "$work/new.bmp"; then
      echo "DIFFERENT result: $3 threshold $2"
      cmp "$work/old.bmp" "$work/new.bmp" | head -1 || true
      exit 1
    fi
  fi
  checked=$((checked + 1))
}

for f in "${files[@]}"; do
  for t in -1 0 30 765; do run_both "$f" "$t" "$f"; done
  size=$(stat -c %s "$f")
  for cut in 2 40 60 100 1100 $((size / 3)) $((size / 2 + 1)) $((size - 1)); do
    [ "$cut" -lt "$size" ] || continue
    head -c "$cut" "$f" >"$work/short.bmp"
    run_both "$work/short.bmp" 30 "$f cut at $cut bytes"
  done
done
echo "identical: $checked runs over ${#files[@]} files"

rescale_both() {  # source mode value label
  local rc_old=0 rc_new=0
  rm -f "$work/old.bmp" "$work/new.bmp"
  "$old" rescale "$2" "$3" "$1" "$work/old.bmp" >/dev/null 2>&1 || rc_old=$?
  [ "$accepted_only" = 1 ] && [ "$rc_old" != 0 ] && return 0
  "$new" ${new_options[@]+"${new_options[@]}"} rescale "$2" "$3" "$1" "$work/new.bmp" \
    >/dev/null 2>&1 || rc_new=$?
  if [ "$rc_old" != "$rc_new" ]; then
    echo "DIFFERENT exit status ($rc_old, $rc_new): $4 rescale $2 $3"
    exit 1
  fi
  if [ -e "$work/old.bmp" ] || [ -e "$work/new.bmp" ]; then
    if ! cmp -s "$work/old.bmp" "$work/new.bmp"; then
      echo "DIFFERENT result: $4 rescale $2 $3"
      cmp "$work/old.bmp" "$work/new.bmp" | head -1 || true
      exit 1
    fi
  fi
  rescaled=$((rescaled + 1))
}

rescale_all_modes() {  # source label
  for v in 1 33 50 99 100 101 150 200; do rescale_both "$1" P "$v" "$2"; done
  rescale_both "$1" p 75 "$2"
  for m in W H F w h f; do
    for v in 1 2 3 7 49 61 130; do rescale_both "$1" "$m" "$v" "$2"; done
  done
}

rescaled=0
rescale_files=("${files[@]}")
if [ -n "${KORVEL_MAKE_PICTURES:-}" ]; then
  mkdir -p "$work/pictures"
  for kind in scene plasma; do
    for size in "1 1" "1 2" "2 1" "2 2" "1 9" "9 1" "3 5" "17 4" "4 17" "63 47" "250 190"; do
      # shellcheck disable=SC2086
      "$KORVEL_MAKE_PICTURES" "$kind" "$work/pictures" $size >/dev/null
    done
  done
  while IFS= read -r f; do rescale_files+=("$f"); done < <(find "$work/pictures" -name '*.bmp' | sort)
fi
for f in "${rescale_files[@]}"; do
  rescale_all_modes "$f" "$f"
  size=$(stat -c %s "$f")
  for cut in 60 $((size / 2 + 1)) $((size - 1)); do
    [ "$cut" -lt "$size" ] || continue
    head -c "$cut" "$f" >"$work/short.bmp"
    for v in 50 200; do rescale_both "$work/short.bmp" P "$v" "$f cut at $cut bytes"; done
    rescale_both "$work/short.bmp" W 7 "$f cut at $cut bytes"
  done
done
echo "identical: $rescaled rescales over ${#rescale_files[@]} files"
