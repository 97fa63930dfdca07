// Turning command-line words into numbers, refusing anything that is not exactly one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "korvel/bmp/read_options.hpp"

namespace korvel::cli {

// A decimal integer with an optional sign and nothing else (no spaces, no hex, no suffix).
// On failure `problem` says why, naming `what` and the text.
std::optional<std::int32_t> ParseInt32(const std::string& text, const std::string& what,
                                       std::string& problem);

// Takes "--max-pixels N" or "--max-pixels=N" out of `args` (before any "--"), N a whole number
// of at least 1. Answers N, or kMaxPixels (the toolkit's own cap) when it is not given, or
// nothing with `problem` set when it is wrong.
std::optional<std::int64_t> TakeMaxPixels(std::vector<std::string>& args, std::string& problem);

// Takes every "--strict" out of `args` (before any "--"): Formats::kStrict when one was there,
// else Formats::kWide, the command's default.
Formats TakeFormats(std::vector<std::string>& args);

}  // namespace korvel::cli
