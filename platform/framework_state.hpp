// The framework stand-in's process-wide state, shared by its calls (framework.cpp) and by the
// seam that a build links beside them: framework_without_seam.cpp in the library that is
// installed, framework_testing.cpp in the test build, which records every call and can make calls
// fail. Internal: no installed header includes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/framework.hpp"

namespace korvel::framework {

namespace testing {

enum class Call : std::int32_t {
  kCurrentModuleState = 1,
  kInitializeExtensionModule,
  kAllocate,
  kConstructLibraryRegistration,
  kTerminateExtensionModule,
};

// Arguments that a call does not take stay null or 0.
struct CallRecord {
  Call call;
  const ExtensionModuleRecord* record;
  const void* pointer;  // the instance handle, or the storage of a construction
  std::size_t bytes;    // the size asked of Allocate
  std::int32_t flag;
};

}  // namespace testing

namespace detail {

struct LibraryRegistration {
  const ExtensionModuleRecord* record;  // compared, never read: its module may be gone
  void* instance;
  LibraryRegistration* next;
  std::int32_t flag;
};

struct Framework {
  std::mutex mutex;
  ModuleState state{};
  LibraryRegistration* registrations = nullptr;
};

// Built on first use and never destroyed, so that a module unloaded during process exit can
// still reach it after this library's own static termination.
Framework& TheFramework();

// Unlinks nothing: destroys and releases one registration taken off the list.
void Discard(LibraryRegistration* registration);

// The seam, called with the framework's lock held.
void Observe(const testing::CallRecord& call);
// What InitializeExtensionModule answers when it does its work; 0 makes it change nothing.
std::int32_t InitializationAnswer();
bool AllocationRefused();

}  // namespace detail
}  // namespace korvel::framework
