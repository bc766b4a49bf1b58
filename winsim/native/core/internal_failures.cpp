// Failures inside winsim: recorded as faults, and asked for by tests of the failure paths.
#include <atomic>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include "winsim/control.h"
#include "winsim/core.h"

namespace winsim {
namespace {

// The functions whose next call fails inside winsim. The count lets every other call pass
// without taking the lock.
std::unordered_set<std::string>& asked() {
  static auto* functions = new std::unordered_set<std::string>;
  return *functions;
}
std::atomic<int> asked_count{0};

void forget_asked() {
  Lock lock(state_mutex());
  asked().clear();
  asked_count = 0;
}

const bool registered = (register_reset(&forget_asked), true);

}  // namespace

void record_internal_failure(const char* function) noexcept {
  const char* what = "an exception of unknown type";
  DWORD error = win::ERROR_INTERNAL_ERROR;
  try {
    throw;
  } catch (const std::bad_alloc&) {
    what = "out of memory";
    error = win::ERROR_NOT_ENOUGH_MEMORY;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  set_last_error(error);
  try {
    record_fault(std::string(function) + " failed inside winsim: " + what);
  } catch (...) {
    // With no memory left for the record, the failure value and last error still stand.
  }
}

void fail_if_asked(const char* function) {
  if (asked_count.load(std::memory_order_relaxed) == 0) return;
  Lock lock(state_mutex());
  if (asked().erase(function) == 0) return;
  --asked_count;
  throw std::runtime_error("a failure the test asked for");
}

}  // namespace winsim

using namespace winsim;

void winsim_fail_inside(const char* function) {
  guarded<void>([&] {
    Lock lock(state_mutex());
    if (asked().insert(function).second) ++asked_count;
  });
}
