// One slice of a batch, for array jobs (Slurm, Kubernetes indexed jobs): the K-th of N disjoint
// slices that together hold every source exactly once, whatever the order or the split of the
// lists each task is given.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace korvel::cli {

struct Shard {
  std::int32_t index = 0;  // K, from 0 to count - 1
  std::int32_t count = 1;  // N
};

// Reads a variable of the environment; nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> FromProcessEnvironment(const char* name);

// `value` is "K/N" or "auto". With auto, K and N come from a Slurm job array
// (SLURM_ARRAY_TASK_ID less SLURM_ARRAY_TASK_MIN, divided by SLURM_ARRAY_TASK_STEP, and
// SLURM_ARRAY_TASK_COUNT) or from a Kubernetes indexed job (JOB_COMPLETION_INDEX), and
// `count`, when given (--shard-count), is N. On failure `problem` says why.
std::optional<Shard> ResolveShard(const std::string& value, const std::optional<std::string>& count,
                                  const EnvironmentLookup& environment, std::string& problem);

// Whether the file written under `outputName` belongs to the shard. Decided by a hash of the
// name alone, so every task of an array agrees without talking to the others, and sources that
// would write the same output land in the same task.
bool InShard(const Shard& shard, const std::string& outputName);

}  // namespace korvel::cli
