#!/usr/bin/env bash
# Whitens every BMP file named in LIST on a Slurm job array, one slice of the list per task:
#   sbatch --array=0-3 docs/slurm/whiten-array.sh LIST OUT_DIR THRESHOLD
# Each task runs `pallisk --shard auto`, which takes slice SLURM_ARRAY_TASK_ID of
# SLURM_ARRAY_TASK_COUNT by a hash of each file name: the tasks share the files without
# overlap, whatever the array's size, and with no coordination between them. LIST holds one
# path per line, readable from every node (a shared file system). OUT_DIR may contain %a, the
# task's index, as sbatch's --output does, to keep each task's files apart. A task whose files
# all failed, or with a bad list, fails; `sbatch --wait` then answers non-zero.
# PALLISK names the command when it is not on PATH.
#SBATCH --job-name=pallisk-whiten
#SBATCH --array=0-3
#SBATCH --cpus-per-task=1
#SBATCH --output=pallisk-whiten-%A_%a.log
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: sbatch [--array=0-N] $0 LIST OUT_DIR THRESHOLD" >&2
  exit 2
fi
list=$1
out=${2//%a/${SLURM_ARRAY_TASK_ID:?not run as a job array task}}
threshold=$3
exec "${PALLISK:-pallisk}" --out-dir "$out" --shard auto -j "${SLURM_CPUS_PER_TASK:-1}" \
  --list "$list" "$threshold"
