/*
 * Decides which slice of a batch this task handles and tests each output name against it.
 * ResolveShard takes a literal K/N or, with auto, reads the task's position through the given
 * lookup, so tests can pass their own environment. Each successful route ends in Checked, which
 * keeps K below N. InShard keeps a name when its hash modulo N equals K, so each name falls in
 * exactly one slice.
 */
#include "cli/shard.hpp"

#include <cstdlib>

#include "cli/arguments.hpp"

namespace korvel::cli {
namespace {

// FNV-1a over the bytes, then a 64-bit finaliser so that names differing in their last byte
// spread over every slice: the same value on every machine and every run.
std::uint64_t NameHash(const std::string& name) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : name) {
    // Bytes go in as unsigned, so a name hashes the same whether char is signed or not.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  // InShard keeps only the remainder by N, which for small N rests mostly on low bits; each shift
  // by 33 folds the high half into them.
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  hash *= 0xc4ceb9fe1a85ec53ull;
  hash ^= hash >> 33;
  return hash;
}

// ParseInt32 with a lower bound added; on either failure `problem` holds the message and the
// result is empty.
std::optional<std::int32_t> Number(const std::string& text, const std::string& what,
                                   std::int32_t least, std::string& problem) {
  const auto number = ParseInt32(text, what, problem);
  if (!number) return std::nullopt;
  if (*number < least) {
    problem = what + " '" + text + "' must be at least " + std::to_string(least);
    return std::nullopt;
  }
  return number;
}

std::optional<Shard> Checked(Shard shard, const std::string& origin, std::string& problem) {
  // Only the upper bound needs checking: every caller parses K with a least of 0 and N with a
  // least of 1.
  if (shard.index >= shard.count) {
    problem = "shard " + std::to_string(shard.index) + " of " + std::to_string(shard.count) + " (" +
              origin + ") is out of range: K runs from 0 to N - 1";
    return std::nullopt;
  }
  return shard;
}

std::optional<Shard> FromSlurm(const std::string& id, const std::optional<std::string>& count,
                               const EnvironmentLookup& environment, std::string& problem) {
  const auto task = Number(id, "SLURM_ARRAY_TASK_ID", 0, problem);
  if (!task) return std::nullopt;
  const std::optional<std::string> minText = environment("SLURM_ARRAY_TASK_MIN");
  const std::optional<std::string> stepText = environment("SLURM_ARRAY_TASK_STEP");
  // --shard-count, when given, takes the place of SLURM_ARRAY_TASK_COUNT; an absent MIN counts as
  // 0 and an absent STEP as 1.
  const std::optional<std::string> countText =
      count ? count : environment("SLURM_ARRAY_TASK_COUNT");
  if (!countText) {
    problem = "--shard auto: SLURM_ARRAY_TASK_COUNT is not set (or give --shard-count N)";
    return std::nullopt;
  }
  const auto first = minText ? Number(*minText, "SLURM_ARRAY_TASK_MIN", 0, problem) : 0;
  const auto step = stepText ? Number(*stepText, "SLURM_ARRAY_TASK_STEP", 1, problem) : 1;
  const auto total =
      Number(*countText, count ? "shard count" : "SLURM_ARRAY_TASK_COUNT", 1, problem);
  if (!first || !step || !total) return std::nullopt;
  // Example: ID 7, MIN 3, STEP 2, COUNT 5 gives K = (7 - 3) / 2 = 2 of N = 5; ID 6 leaves
  // remainder 1 and is refused.
  if (*task < *first || (*task - *first) % *step != 0) {
    problem = "--shard auto: SLURM_ARRAY_TASK_ID " + id + " is not in the array's range";
    return std::nullopt;
  }
  return Checked({(*task - *first) / *step, *total}, "from Slurm", problem);
}

}  // namespace

std::optional<std::string> FromProcessEnvironment(const char* name) {
  // A later getenv call may overwrite the returned text, so it is copied into a string at once.
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<Shard> ResolveShard(const std::string& value, const std::optional<std::string>& count,
                                  const EnvironmentLookup& environment, std::string& problem) {
  if (value == "auto") {
    // With both sets of variables present, the Slurm ones win.
    if (const auto id = environment("SLURM_ARRAY_TASK_ID")) {
      return FromSlurm(*id, count, environment, problem);
    }
    if (const auto index = environment("JOB_COMPLETION_INDEX")) {
      if (!count) {
        problem = "--shard auto: JOB_COMPLETION_INDEX is set, and --shard-count N must say N";
        return std::nullopt;
      }
      const auto k = Number(*index, "JOB_COMPLETION_INDEX", 0, problem);
      // N is parsed only when K was, so `problem` keeps the first failure.
      const auto n = k ? Number(*count, "shard count", 1, problem) : std::nullopt;
      if (!n) return std::nullopt;
      return Checked({*k, *n}, "from JOB_COMPLETION_INDEX", problem);
    }
    problem = "--shard auto: neither SLURM_ARRAY_TASK_ID nor JOB_COMPLETION_INDEX is set";
    return std::nullopt;
  }
  if (count) {
    problem = "--shard-count goes with --shard auto; --shard K/N says N itself";
    return std::nullopt;
  }
  const auto slash = value.find('/');
  if (slash == std::string::npos) {
    problem = "--shard takes K/N or auto, not '" + value + "'";
    return std::nullopt;
  }
  const auto k = Number(value.substr(0, slash), "shard index", 0, problem);
  const auto n = k ? Number(value.substr(slash + 1), "shard count", 1, problem) : std::nullopt;
  if (!n) return std::nullopt;
  return Checked({*k, *n}, value, problem);
}

// ResolveShard never yields a count below 1, so the modulo never divides by zero.
bool InShard(const Shard& shard, const std::string& outputName) {
  return NameHash(outputName) % static_cast<std::uint64_t>(shard.count) ==
         static_cast<std::uint64_t>(shard.index);
}

}  // namespace korvel::cli
