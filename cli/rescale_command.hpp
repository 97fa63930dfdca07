// pallisk rescale MODE VALUE SOURCE TARGET: bilinear rescaling, written at 24 bits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korvel/bmp/read_options.hpp"

namespace korvel::cli {

// args: MODE VALUE SOURCE TARGET. Answers the exit status.
// options.maxPixels bounds both the source and the result.
int RunRescale(const std::vector<std::string>& args, const ReadOptions& options);

}  // namespace korvel::cli
