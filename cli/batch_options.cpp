/*
 * Recognises batch mode and parses its command line into BatchOptions. IsBatchCommand scans for
 * batch options up to "--". ParseBatchOptions then walks the words once, taking each option with
 * its value and collecting the rest as positional words. The first positional word is the
 * threshold, and the others are sources expanded by ExpandWildcards. Shard options are resolved
 * only after every word is read, so --shard and --shard-count may come in either order.
 */
#include "cli/batch_options.hpp"

#include "cli/arguments.hpp"
#include "cli/report.hpp"
#include "cli/system.hpp"

namespace korvel::cli {
namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Negative thresholds look like options; anything that parses as a number is positional.
bool LooksLikeNumber(const std::string& word) {
  std::string ignored;
  // The message and the name are thrown away; all that matters is whether the word is an int32, so
  // "-5" counts as a number and "-jx" does not.
  return ParseInt32(word, "", ignored).has_value();
}

}  // namespace

bool IsBatchCommand(const std::vector<std::string>& args) {
  for (const std::string& word : args) {
    if (word == "--") return false;
    // Prefix tests also catch "--out-dir=DIR", "--jobs=4", "--list0", "--shard-count" and "-j4". A
    // "--" ends the scan, so any later word that names such an option is a source.
    if (StartsWith(word, "--out-dir") || StartsWith(word, "--list") || StartsWith(word, "--jobs") ||
        StartsWith(word, "--shard") || (StartsWith(word, "-j") && !LooksLikeNumber(word))) {
      return true;
    }
  }
  return false;
}

std::optional<BatchOptions> ParseBatchOptions(const std::vector<std::string>& args,
                                              std::string& problem) {
  BatchOptions options;
  std::vector<std::string> positional;
  bool optionsEnded = false;
  bool hasOutDir = false;
  std::optional<std::string> shard;       // --shard K/N or auto
  std::optional<std::string> shardCount;  // --shard-count N
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // A negative threshold such as "-40" is positional rather than an unknown option, and a lone
    // "-" is positional too.
    if (optionsEnded || word.empty() || word[0] != '-' || word == "-" || LooksLikeNumber(word)) {
      positional.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    // The option's value: "--name=value", "-jN" or the next word.
    std::string name = word;
    std::optional<std::string> value;
    // Only long options take "=value". "-j=4" goes the "-jN" way instead, and its value "=4" then
    // fails the job-count parse.
    if (const auto equals = word.find('='); StartsWith(word, "--") && equals != std::string::npos) {
      name = word.substr(0, equals);
      value = word.substr(equals + 1);
    } else if (StartsWith(word, "-j") && word.size() > 2) {
      name = "-j";
      value = word.substr(2);
    }
    if (name != "--out-dir" && name != "--list" && name != "--list0" && name != "-j" &&
        name != "--jobs" && name != "--shard" && name != "--shard-count") {
      problem = "unknown option " + QuotedWord(word);
      return std::nullopt;
    }
    if (!value) {
      if (i + 1 == args.size()) {
        problem = "option " + name + " needs a value";
        return std::nullopt;
      }
      // A value taken from the next word may itself start with '-', so "--out-dir -x" names the
      // folder "-x".
      value = args[++i];
    }
    if (name == "--out-dir") {
      options.outDir = *value;
      hasOutDir = true;
    } else if (name == "--shard" || name == "--shard-count") {
      (name == "--shard" ? shard : shardCount) = *value;
    } else if (name == "--list" || name == "--list0") {
      options.lists.push_back({*value, name == "--list0"});
    } else {
      const auto jobs = ParseInt32(*value, "job count", problem);
      // ParseInt32 has already set problem when the value is not an integer; only a value outside
      // 1 to kMaxJobs needs a new message here.
      if (!jobs || *jobs < 1 || *jobs > kMaxJobs) {
        if (jobs) {
          problem =
              "job count " + QuotedWord(*value) + " must be from 1 to " + std::to_string(kMaxJobs);
        }
        return std::nullopt;
      }
      options.jobs = *jobs;
    }
  }
  // "--out-dir=" with an empty value counts as missing.
  if (!hasOutDir || options.outDir.empty()) {
    problem = "batch mode needs --out-dir DIR";
    return std::nullopt;
  }
  if (positional.empty()) {
    problem = "batch mode needs a THRESHOLD";
    return std::nullopt;
  }
  const auto threshold = ParseInt32(positional[0], "threshold", problem);
  if (!threshold) return std::nullopt;
  options.threshold = *threshold;
  // Sources keep their command-line order, each word replaced in place by whatever ExpandWildcards
  // gives for it.
  for (auto word = positional.begin() + 1; word != positional.end(); ++word) {
    for (std::string& source : ExpandWildcards(*word)) options.sources.push_back(std::move(source));
  }
  // A list may be empty (nothing to do); a command line without any source is a mistake.
  if (options.sources.empty() && options.lists.empty()) {
    problem = "batch mode needs at least one SOURCE (or a --list FILE)";
    return std::nullopt;
  }
  if (shard || shardCount) {
    // When only --shard-count was given, ResolveShard receives an empty shard text.
    const auto resolved =
        ResolveShard(shard.value_or(""), shardCount, FromProcessEnvironment, problem);
    if (!resolved) return std::nullopt;
    options.shard = *resolved;
  }
  return options;
}

}  // namespace korvel::cli
