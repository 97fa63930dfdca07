// The command's replacement of a target: platform/atomic_replace.hpp, with its failures told as
// the command's messages.
#pragma once

#include <string>

#include "cli/report.hpp"
#include "platform/atomic_replace.hpp"

namespace korvel::cli {

using platform::kMaxTemporaries;
using platform::RemoveTemporariesOnSignals;
using platform::WriteAndClose;
using platform::WriteFailure;
using platform::Writer;

// platform::ReplaceAtomically, its failure as "FILE: reason" for `target`.
FileResult WriteAtomically(const std::string& target, const Writer& write);

// The message for a failed replacement of `target`.
FileError ReplaceError(const std::string& target, const platform::ReplaceResult& result);

}  // namespace korvel::cli
