// Batch mode: pallisk --out-dir DIR [-j N] [--list FILE] THRESHOLD [SOURCE...]
// Every source is whitened into DIR/<its base name>, on several threads at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korvel/bmp/read_options.hpp"

namespace korvel::cli {

// True when the arguments ask for batch mode (they contain --out-dir, --list or -j).
bool IsBatchCommand(const std::vector<std::string>& args);

// A failing file is reported and the others go on; the exit status is non-zero when any file
// failed.
// readOptions: the forms read, and sources with more pixels than its maxPixels are refused
// before anything is allocated.
int RunBatch(const std::vector<std::string>& args, const ReadOptions& readOptions);

}  // namespace korvel::cli
