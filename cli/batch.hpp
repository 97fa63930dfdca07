// Batch mode: pallisk --out-dir DIR [-j N] [--list FILE] THRESHOLD [SOURCE...]
// Every source is whitened into DIR/<its base name>, on several threads at once. Its parts:
// batch_options (the command line), list_reader (the lists), batch_plan (which source writes
// which target), work_queue (the threads) and batch_progress (the messages).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/batch_options.hpp"
#include "korvel/bmp/read_options.hpp"

namespace korvel::cli {

// A failing file is reported and the others go on; the exit status is non-zero when any file
// failed. A list that names nothing is nothing to do, and succeeds.
// readOptions: the forms read, and sources with more pixels than its maxPixels are refused
// before anything is allocated.
int RunBatch(const std::vector<std::string>& args, const ReadOptions& readOptions);

}  // namespace korvel::cli
