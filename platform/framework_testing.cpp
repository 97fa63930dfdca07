// The test build's seam: records every call and makes calls fail on demand.
#include "platform/framework_testing.hpp"

#include <new>
#include <vector>

namespace korvel::framework {
namespace {

// The defaults, a nonzero answer and allocation allowed, match the installed seam, so a test
// changes only what it sets.
struct Seam {
  std::vector<testing::CallRecord> calls;
  std::int32_t initializationAnswer = 1;
  bool allocationGivesNothing = false;
};

// Guarded by the framework's lock; never destroyed, like the framework.
Seam& TheSeam() {
  static Seam* const seam = new Seam;
  return *seam;
}

}  // namespace

namespace detail {

void Observe(const testing::CallRecord& call) {
  try {
    TheSeam().calls.push_back(call);
  } catch (const std::bad_alloc&) {
    // The log is for tests; a call must not fail because of it.
  }
}

std::int32_t InitializationAnswer() {
  return TheSeam().initializationAnswer;
}

bool AllocationRefused() {
  return TheSeam().allocationGivesNothing;
}

}  // namespace detail

namespace testing {

using detail::Framework;
using detail::LibraryRegistration;
using detail::TheFramework;

void Reset() {
  Framework& framework = TheFramework();
  const std::lock_guard<std::mutex> lock(framework.mutex);
  // Each registration is unlinked from the head, then destroyed and freed by Discard. Release
  // takes no lock, so calling it here under the held lock cannot block.
  while (framework.registrations != nullptr) {
    LibraryRegistration* const registration = framework.registrations;
    framework.registrations = registration->next;
    detail::Discard(registration);
  }
  framework.state = ModuleState{};
  // Assigning a fresh Seam restores answer 1, allocation allowed and an empty call log.
  TheSeam() = Seam{};
}

void SetInitializationAnswer(std::int32_t answer) {
  Framework& framework = TheFramework();
  const std::lock_guard<std::mutex> lock(framework.mutex);
  // The seam is guarded by the framework's lock, so the setters take it too, and a change never
  // lands in the middle of another call.
  TheSeam().initializationAnswer = answer;
}

void SetAllocationGivesNothing(bool givesNothing) {
  Framework& framework = TheFramework();
  const std::lock_guard<std::mutex> lock(framework.mutex);
  TheSeam().allocationGivesNothing = givesNothing;
}

std::size_t CallCount() {
  Framework& framework = TheFramework();
  const std::lock_guard<std::mutex> lock(framework.mutex);
  return TheSeam().calls.size();
}

CallRecord CallAt(std::size_t index) {
  Framework& framework = TheFramework();
  const std::lock_guard<std::mutex> lock(framework.mutex);
  const std::vector<CallRecord>& calls = TheSeam().calls;
  // Call{} is 0, which no enumerator uses, since they start at 1.
  if (index >= calls.size()) return CallRecord{Call{}, nullptr, nullptr, 0, 0};
  return calls[index];
}

std::size_t RegistrationCount() {
  Framework& framework = TheFramework();
  const std::lock_guard<std::mutex> lock(framework.mutex);
  std::size_t count = 0;
  for (const LibraryRegistration* r = framework.registrations; r != nullptr; r = r->next) ++count;
  return count;
}

const ExtensionModuleRecord* RegistrationRecordAt(std::size_t index) {
  Framework& framework = TheFramework();
  const std::lock_guard<std::mutex> lock(framework.mutex);
  const LibraryRegistration* r = framework.registrations;
  // Each step moves one registration toward the oldest: with three registered, index 2 reaches the
  // first one constructed and index 3 gives null.
  for (; r != nullptr && index > 0; r = r->next) --index;
  return r == nullptr ? nullptr : r->record;
}

}  // namespace testing
}  // namespace korvel::framework
