/*
 * Parses command-line words into numbers and pulls two global options out of the argument list.
 * ParseInt32 and TakeMaxPixels both use std::from_chars and accept a word only when it is read to
 * its end. TakeMaxPixels and TakeFormats erase the options they find from the caller's vector and
 * stop at the first "--", so the parsing that follows never sees them.
 */
#include "cli/arguments.hpp"

#include <charconv>

#include "cli/report.hpp"
#include "korvel/image/limits.hpp"

namespace korvel::cli {

std::optional<std::int32_t> ParseInt32(const std::string& text, const std::string& what,
                                       std::string& problem) {
  // from_chars takes a leading '-' but not '+'.
  const char* first = text.data();
  const char* const last = text.data() + text.size();
  // Skips a leading '+' so that from_chars can read the rest, but not for "+" alone or for "+-5":
  // there the '+' stays, from_chars fails on it, and "+-5" is never taken as -5.
  if (first != last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  // Checked before the general failure, so that "2147483648" is reported as out of range rather
  // than as not a number.
  if (error == std::errc::result_out_of_range) {
    problem = what + " " + QuotedWord(text) + " is out of range (-2147483648 to 2147483647)";
    return std::nullopt;
  }
  // end != last refuses trailing text, as in "12px" or "7 ", which from_chars would otherwise stop
  // before and accept.
  if (error != std::errc() || end != last || text.empty()) {
    problem = what + " " + QuotedWord(text) + " is not a whole number";
    return std::nullopt;
  }
  return value;
}

std::optional<std::int64_t> TakeMaxPixels(std::vector<std::string>& args, std::string& problem) {
  static const std::string kOption = "--max-pixels";
  std::optional<std::string> text;
  // i advances only when nothing is erased, because an erase moves the next word to position i.
  // The walk stops at "--", so a source named "--max-pixels" after it is kept. When the option is
  // given several times, the last value wins.
  for (std::size_t i = 0; i < args.size() && args[i] != "--";) {
    if (args[i] == kOption) {
      if (i + 1 == args.size()) {
        problem = "option " + kOption + " needs a value";
        return std::nullopt;
      }
      text = args[i + 1];
      args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i) + 2);
    } else if (args[i].compare(0, kOption.size() + 1, kOption + "=") == 0) {
      text = args[i].substr(kOption.size() + 1);
      args.erase(args.begin() + std::ptrdiff_t(i));
    } else {
      ++i;
    }
  }
  if (!text) return kMaxPixels;
  std::int64_t value = 0;
  const char* const last = text->data() + text->size();
  const auto [end, error] = std::from_chars(text->data(), last, value);
  // Unlike ParseInt32, a leading '+' is refused here, and so are 0 and negative limits.
  if (error != std::errc() || end != last || text->empty() || value < 1) {
    problem = "pixel limit " + QuotedWord(*text) + " is not a whole number of at least 1";
    return std::nullopt;
  }
  return value;
}

Formats TakeFormats(std::vector<std::string>& args) {
  Formats formats = Formats::kWide;
  // The same erase-in-place walk as TakeMaxPixels. Every "--strict" before "--" is removed, so
  // repeating it is harmless.
  for (std::size_t i = 0; i < args.size() && args[i] != "--";) {
    if (args[i] == "--strict") {
      formats = Formats::kStrict;
      args.erase(args.begin() + std::ptrdiff_t(i));
    } else {
      ++i;
    }
  }
  return formats;
}

}  // namespace korvel::cli
