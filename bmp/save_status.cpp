/*
 * Maps each save status to a short English message for display, and any other value to "unknown
 * failure".
 */
#include "korvel/bmp/save_status.hpp"

namespace korvel {

const char* Describe(SaveStatus status) {
  switch (status) {
    case SaveStatus::kSaved:
      return "saved";
    case SaveStatus::kCannotOpen:
      return "cannot create the file";
    case SaveStatus::kWriteFailed:
      return "cannot write the file";
    case SaveStatus::kOutOfMemory:
      return "not enough memory to write the file";
  }
  return "unknown failure";
}

}  // namespace korvel
