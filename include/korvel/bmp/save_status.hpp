// Why a BMP file was or was not written, with the system's errno for a failed open or write, for
// callers that tell a user; korvel/ops/describe.hpp words it. SaveToFile answers only whether
// it is kSaved.
#pragma once

namespace korvel {

enum class SaveStatus {
  kSaved,
  kCannotOpen,      // the file could not be created or opened for writing
  kWriteFailed,     // a write or the close failed: the file may be incomplete
  kOutOfMemory,     // the rows' buffer could not be allocated
  kInvalidFormat,   // a depth or size the file cannot have; nothing was created
  kIncomplete,      // fewer rows were written than the height: the file is incomplete
  kTargetIsSource,  // the target is the file being read, which writing it would destroy
};

struct SaveResult {
  SaveStatus status = SaveStatus::kSaved;
  int error = 0;  // errno of the first failure of the system (ENOMEM for memory), 0 when none
};

}  // namespace korvel
