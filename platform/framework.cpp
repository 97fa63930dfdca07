// The framework stand-in. The framework may lock: the calls of a process's modules can arrive on
// any thread. The module shell takes no locks of its own.
#include "platform/framework.hpp"

#include <cstdlib>
#include <new>
#include <utility>

#include "platform/framework_state.hpp"

namespace korvel::framework {

using detail::Framework;
using detail::LibraryRegistration;
using detail::Observe;
using detail::TheFramework;
using testing::Call;

// ConstructLibraryRegistration builds the registration with placement new in storage that a module
// provides, so the type must fit the bytes modules reserve and need no stricter alignment than
// malloc gives.
static_assert(sizeof(LibraryRegistration) <= kLibraryRegistrationBytes,
              "modules reserve kLibraryRegistrationBytes for the registration object");
static_assert(alignof(LibraryRegistration) <= alignof(std::max_align_t),
              "Allocate's storage is aligned for any fundamental type");

Framework& detail::TheFramework() {
  static Framework* const framework = new Framework;
  return *framework;
}

// Registrations are built with placement new, so the destructor is called by hand. Release then
// passes the storage to std::free, so it must be storage that std::free accepts, such as
// Allocate's.
void detail::Discard(LibraryRegistration* registration) {
  registration->~LibraryRegistration();
  Release(registration);
}

ModuleState* CurrentModuleState() {
  Framework& framework = TheFramework();
  const std::lock_guard<std::mutex> lock(framework.mutex);
  Observe({Call::kCurrentModuleState, nullptr, nullptr, 0, 0});
  return &framework.state;
}

std::int32_t InitializeExtensionModule(ExtensionModuleRecord& record, void* instance) {
  Framework& framework = TheFramework();
  const std::lock_guard<std::mutex> lock(framework.mutex);
  Observe({Call::kInitializeExtensionModule, &record, instance, 0, 0});
  const std::int32_t answer = detail::InitializationAnswer();
  if (answer == 0) return 0;
  record.initialized = 1;
  record.instance = instance;
  // For each list, the record takes the current head and the list falls back to its saved head:
  // head A and savedHead B give record A, head B and savedHead null.
  for (auto [list, taken] :
       {std::pair{&framework.state.runtimeClasses, &record.runtimeClasses},
        std::pair{&framework.state.objectFactories, &record.objectFactories}}) {
    *taken = list->head;
    list->head = list->savedHead;
    list->savedHead = nullptr;
  }
  return answer;
}

void* Allocate(std::size_t bytes) {
  Framework& framework = TheFramework();
  const std::lock_guard<std::mutex> lock(framework.mutex);
  Observe({Call::kAllocate, nullptr, nullptr, bytes, 0});
  if (detail::AllocationRefused()) return nullptr;
  // malloc(0) may give null, which would read as a refusal, so a request for zero bytes asks for
  // one.
  return std::malloc(bytes == 0 ? 1 : bytes);
}

// Takes no lock and records no call, so Discard can use it while the framework's lock is held.
void Release(void* storage) {
  std::free(storage);
}

void ConstructLibraryRegistration(void* storage, ExtensionModuleRecord& record, std::int32_t flag) {
  Framework& framework = TheFramework();
  const std::lock_guard<std::mutex> lock(framework.mutex);
  Observe({Call::kConstructLibraryRegistration, &record, storage, 0, flag});
  // The new registration becomes the head, so the list runs newest first.
  framework.registrations =
      new (storage) LibraryRegistration{&record, record.instance, framework.registrations, flag};
}

void TerminateExtensionModule(ExtensionModuleRecord& record, std::int32_t flag) {
  Framework& framework = TheFramework();
  const std::lock_guard<std::mutex> lock(framework.mutex);
  Observe({Call::kTerminateExtensionModule, &record, nullptr, 0, flag});
  // Walking a pointer to each link lets the head and inner nodes be unlinked alike. A nonzero flag
  // removes every registration; zero removes only those built from this record.
  LibraryRegistration** link = &framework.registrations;
  while (*link != nullptr) {
    LibraryRegistration* const registration = *link;
    if (flag != 0 || registration->record == &record) {
      *link = registration->next;
      detail::Discard(registration);
    } else {
      link = &registration->next;
    }
  }
  record.initialized = 0;
}

}  // namespace korvel::framework
