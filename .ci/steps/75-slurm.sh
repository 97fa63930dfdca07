#!/usr/bin/env bash
# A one-node Slurm cluster on this machine (Debian's slurm-wlm and munge, configured here in a
# scratch folder, not in /etc), running docs/slurm/whiten-array.sh as an array of 4 over a few
# hundred generated files: every file is whitened exactly once, with the bytes of the command
# run alone. The daemons this step starts are stopped when it ends, whatever happens.
#   bash .ci/steps/75-slurm.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD

tools/install-packages.sh --no-install-recommends slurm-wlm munge cmake make g++
build=build/release
cmake --preset release >/dev/null
cmake --build "$build" --target pallisk -j"$(nproc)" >/dev/null
pallisk=$repo/$build/cli/pallisk

work=$(mktemp -d)
chmod 755 "$work"
pids=()
stop() {
  # Only the daemons started here, by their process ids.
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap stop EXIT
trap "exit 1" INT TERM HUP
# Ports of their own, so that another Slurm on the machine is left alone.
ctld_port=$((16000 + RANDOM % 4000))
node=$(hostname -s)

# munge: a key of its own and a socket in the scratch folder (it runs as root only when forced).
mkdir -p "$work/munge"
chmod 700 "$work/munge"
dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$work/munge/munge.key"
/usr/sbin/munged --foreground --force --key-file="$work/munge/munge.key" \
  --socket="$work/munge/munge.socket" --pid-file="$work/munge/munged.pid" \
  --log-file="$work/munge/munged.log" --seed-file="$work/munge/munge.seed" \
  >>"$work/munge/munged.log" 2>&1 &
pids+=($!)

mkdir -p "$work/state" "$work/spool"
export SLURM_CONF=$work/slurm.conf
cat > "$SLURM_CONF" <<CONF
ClusterName=korvel-ci
SlurmctldHost=$node
SlurmctldPort=$ctld_port
SlurmdPort=$((ctld_port + 1))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$work/munge/munge.socket
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
SwitchType=switch/none
ReturnToService=2
MaxArraySize=1001
NodeName=$node CPUs=$(nproc) State=UNKNOWN
PartitionName=ci Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF

# Wait for munge's socket, then start the controller and the node daemon in the foreground of
# their own background jobs, so that their process ids are ours to stop.
for _ in $(seq 50); do [ -S "$work/munge/munge.socket" ] && break; sleep 0.1; done
/usr/sbin/slurmctld -D -i -f "$SLURM_CONF" >>"$work/slurmctld.log" 2>&1 &
pids+=($!)
/usr/sbin/slurmd -D -f "$SLURM_CONF" -N "$node" >>"$work/slurmd.log" 2>&1 &
pids+=($!)
ready=
for _ in $(seq 120); do
  state=$(sinfo -h -N -o %t 2>/dev/null || true)
  if [ "$state" = idle ]; then ready=1; break; fi
  sleep 0.5
done
if [ -z "$ready" ]; then
  echo "Slurm did not come up (node state: '${state:-none}')" >&2
  tail -n 20 "$work"/slurmctld.log "$work"/slurmd.log "$work"/munge/munged.log >&2 || true
  exit 1
fi

# A few hundred distinct sources: the sample rescaled to many sizes.
mkdir -p "$work/in"
for percent in $(seq 20 339); do
  "$pallisk" rescale P "$percent" samples/harbour.bmp "$work/in/harbour-$percent.bmp"
done
# Files written by the command alone are the reference.
"$pallisk" --out-dir "$work/expected" 30 "$work"/in/*.bmp
# The array's list in another order than the reference's.
ls "$work"/in/*.bmp | sort -r > "$work/list"

start=$(date +%s.%N)
(cd "$work" && PALLISK=$pallisk sbatch --wait --quiet --array=0-3 \
   "$repo/docs/slurm/whiten-array.sh" "$work/list" "$work/out/%a" 30)
end=$(date +%s.%N)

# Every file done once: the tasks' folders hold disjoint names whose union is every source,
# each with the command's bytes.
total=0
for task in 0 1 2 3; do
  count=$(find "$work/out/$task" -type f | wc -l)
  echo "task $task: $count files"
  total=$((total + count))
done
sources=$(find "$work/in" -type f | wc -l)
mkdir -p "$work/all"
for task in 0 1 2 3; do cp -n "$work/out/$task"/* "$work/all/"; done
if [ "$total" -ne "$sources" ] || [ "$(find "$work/all" -type f | wc -l)" -ne "$sources" ]; then
  echo "the array wrote $total files for $sources sources" >&2
  cat "$work"/pallisk-whiten-*.log >&2 || true
  exit 1
fi
diff -r "$work/expected" "$work/all"
awk -v s="$start" -v e="$end" -v n="$sources" \
  'BEGIN { printf "Slurm array of 4 over %d files: %.2f s from submission to the end\n", n, e - s }'
