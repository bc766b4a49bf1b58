// Failures that a test asks of named calls (an allocation that fails at one chosen step), kept
// by the core for every library's exports.
#include <map>
#include <string>
#include <vector>

#include "winsim/control.h"
#include "winsim/core.h"

namespace winsim {
namespace {

// function -> the calls still to go before each requested failure
std::map<std::string, std::vector<uint32_t>>& failures() {
  static auto* f = new std::map<std::string, std::vector<uint32_t>>;  // never destroyed, like the registry
  return *f;
}

void forget_failures() {
  Lock lock(state_mutex());
  failures().clear();
}

struct Registration {
  Registration() { register_reset(&forget_failures); }
} registration;

}  // namespace

bool injected_failure(const char* function) {
  Lock lock(state_mutex());
  auto it = failures().find(function);
  if (it == failures().end()) return false;
  bool fail = false;
  for (auto at = it->second.begin(); at != it->second.end();) {
    if (--*at == 0) {
      fail = true;
      at = it->second.erase(at);
    } else {
      ++at;
    }
  }
  if (it->second.empty()) failures().erase(it);
  return fail;
}

}  // namespace winsim

void winsim_fail_call(const char* function, uint32_t nth) {
  winsim::guarded<void>([&] {
    if (!function || nth == 0) return;
    winsim::Lock lock(winsim::state_mutex());
    winsim::failures()[function].push_back(nth);
  });
}
