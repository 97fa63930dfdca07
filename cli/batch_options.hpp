// Batch mode's command line: pallisk --out-dir DIR [-j N] [--list FILE]... THRESHOLD [SOURCE...]
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/shard.hpp"

namespace korvel::cli {

// More threads than this only add memory: each holds a few rows of its picture and a stream
// buffer, and the machine has far fewer cores.
inline constexpr std::int32_t kMaxJobs = 1024;

struct ListSource {
  std::string path;  // "-": standard input
  bool nulSeparated = false;
};

struct BatchOptions {
  std::string outDir;
  std::vector<ListSource> lists;
  std::int32_t jobs = 0;  // 0: one per hardware thread
  std::int32_t threshold = 0;
  std::vector<std::string> sources;  // named on the command line, before those of the lists
  Shard shard;                       // --shard: the slice of the sources to do (all of them)
};

// True when the arguments ask for batch mode (they contain --out-dir, --list or -j).
bool IsBatchCommand(const std::vector<std::string>& args);

// The options, or nothing with `problem` set to a usage error ("batch mode needs --out-dir DIR").
std::optional<BatchOptions> ParseBatchOptions(const std::vector<std::string>& args,
                                              std::string& problem);

}  // namespace korvel::cli
