/*
 * Runs the platform's atomic replacement of a target and turns each of its failure kinds into the
 * command's "FILE: reason" error. WriteAtomically answers nothing on success and otherwise passes
 * the result to ReplaceError. ReplaceError picks the wording from the failure's kind and adds the
 * platform's reason or the folder involved wherever its message uses them.
 */
#include "cli/atomic_file.hpp"

namespace korvel::cli {

FileError ReplaceError(const std::string& target, const platform::ReplaceResult& result) {
  using platform::ReplaceProblem;
  // Built once for the cases that append the platform's reason. The link, directory, sticky-folder
  // and interrupted messages leave it out.
  const std::string why = " (" + result.reason + ")";
  switch (result.problem) {
    case ReplaceProblem::kDanglingLink:
      return {target, "is a dangling symbolic link: nothing written"};
    case ReplaceProblem::kLinkLoop:
      return {target, "is a loop of symbolic links: nothing written"};
    case ReplaceProblem::kLinkNotFollowed:
      return {target, "cannot follow the symbolic link" + why};
    case ReplaceProblem::kPlantedLink:
      return {target,
              "is a symbolic link that another user owns in the sticky, world-writable "
              "folder " +
                  Quoted(result.folder) + ", which is not followed: nothing written"};
    case ReplaceProblem::kDirectory:
      return {target, "is a directory"};
    case ReplaceProblem::kNotWritable:
      return {target, "target not writable" + why};
    case ReplaceProblem::kTemporaryNotCreated:
      return {target,
              "target not writable: cannot create a file in " + Quoted(result.folder) + why};
    case ReplaceProblem::kWriteFailed:
      return {target, "target not writable: the write failed" + why};
    case ReplaceProblem::kStickyFolder:
      return {target, "target not writable: it belongs to another user and " +
                          Quoted(result.folder) +
                          " is a sticky directory, where only the owner may replace it"};
    case ReplaceProblem::kRenameFailed:
      return {target, "target not writable: cannot rename the temporary file onto it" + why};
    case ReplaceProblem::kInterrupted:
      return {target, "interrupted: nothing written"};
    // kNone breaks out to the generic message below, and so does any kind the switch does not
    // list, so every call returns an error.
    case ReplaceProblem::kNone:
      break;
  }
  return {target, "target not writable" + why};
}

FileResult WriteAtomically(const std::string& target, const Writer& write) {
  const platform::ReplaceResult result = platform::ReplaceAtomically(target, write);
  // Success is decided by ok() alone; result.problem is not looked at on that path.
  if (result.ok()) return std::nullopt;
  return ReplaceError(target, result);
}

}  // namespace korvel::cli
