// ole32: COM start-up per thread (CoInitializeEx). Each thread keeps the apartment model it
// started with and a count of start-ups; the entry goes when the thread ends or the desktop resets.
#include <map>

#include "winsim/desktop.h"

using winsim::Lock;
using winsim::state_mutex;

namespace {

constexpr DWORD kApartmentThreaded = 0x2;  // COINIT_APARTMENTTHREADED; without it, multithreaded
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);

struct Apartment {
  DWORD model = 0;  // 2 apartment-threaded, 0 multithreaded
  unsigned starts = 0;
};

std::map<DWORD, Apartment>& apartments() {
  static auto* made = new std::map<DWORD, Apartment>;  // never destroyed: threads end during exit
  return *made;
}

// A thread id may be reused by a later thread, which must start without an apartment.
struct ThreadExit {
  DWORD tid = 0;
  ~ThreadExit() {
    if (!tid) return;
    Lock lock(state_mutex());
    apartments().erase(tid);
  }
};
thread_local ThreadExit t_exit;

void reset_apartments() {
  Lock lock(state_mutex());
  apartments().clear();
}

struct Registration {
  Registration() { winsim::register_reset(&reset_apartments); }
} registration;

}  // namespace

WINSIM_EXPORT HRESULT CoInitializeEx(void* reserved, DWORD coinit) noexcept {
  return winsim::guarded<HRESULT>(win::E_FAIL, [&]() -> HRESULT {
    winsim::log_call("CoInitializeEx", reserved, coinit);
    if (reserved) return win::E_INVALIDARG;
    const DWORD model = coinit & kApartmentThreaded;
    const DWORD tid = winsim::current_thread_id();
    t_exit.tid = tid;
    Lock lock(state_mutex());
    auto [it, fresh] = apartments().try_emplace(tid);
    Apartment& apartment = it->second;
    if (fresh) {
      apartment.model = model;
      apartment.starts = 1;
      return win::S_OK;
    }
    // A start-up in the other model leaves the thread as it was and needs no CoUninitialize.
    if (apartment.model != model) return RPC_E_CHANGED_MODE;
    ++apartment.starts;
    return S_FALSE;
  });
}

namespace ole32 {

// Whether the calling thread started COM (in either model): CoCreateInstance needs it.
bool com_started_on_this_thread() {
  Lock lock(state_mutex());
  return apartments().count(winsim::current_thread_id()) != 0;
}

}  // namespace ole32
