// The seam of the framework as installed: it records nothing and every call does its work.
#include "platform/framework_state.hpp"

namespace korvel::framework::detail {

void Observe(const testing::CallRecord&) {}

std::int32_t InitializationAnswer() {
  return 1;
}

bool AllocationRefused() {
  return false;
}

}  // namespace korvel::framework::detail
