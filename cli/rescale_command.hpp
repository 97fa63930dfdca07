// pallisk rescale MODE VALUE SOURCE TARGET: bilinear rescaling, written at 24 bits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::cli {

// args: MODE VALUE SOURCE TARGET. Answers the exit status.
// maxPixels bounds both the source and the result.
int RunRescale(const std::vector<std::string>& args, std::int64_t maxPixels);

}  // namespace korvel::cli
