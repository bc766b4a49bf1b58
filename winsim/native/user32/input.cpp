// user32: low-level hooks and the sharing of input state between threads.
#include <algorithm>

#include "user32.h"

using namespace user32;
using winsim::desktop;
using winsim::guarded;
using winsim::not_written;
using winsim::state_mutex;

WINSIM_EXPORT HHOOK SetWindowsHookExW(int id, HOOKPROC fn, HINSTANCE mod, DWORD tid) noexcept {
  return guarded<HHOOK>([&] { return not_written<HHOOK>("SetWindowsHookExW", id, fn, mod, tid); });
}
WINSIM_EXPORT BOOL UnhookWindowsHookEx(HHOOK h) noexcept {
  return guarded<BOOL>([&] { return not_written<BOOL>("UnhookWindowsHookEx", h); });
}
WINSIM_EXPORT LRESULT CallNextHookEx(HHOOK h, int code, WPARAM wp, LPARAM lp) noexcept {
  return guarded<LRESULT>([&] { return not_written<LRESULT>("CallNextHookEx", h, code, wp, lp); });
}
WINSIM_EXPORT BOOL AttachThreadInput(DWORD from, DWORD to, BOOL attach) noexcept {
  return guarded<BOOL>([&] {
    enter("AttachThreadInput", from, to, attach);
    Lock lock(state_mutex());
    auto& d = desktop();
    if (from == to || !d.threads_with_queue.count(from) || !d.threads_with_queue.count(to))
      return fail(win::ERROR_INVALID_PARAMETER);
    std::pair<DWORD, DWORD> link{std::min(from, to), std::max(from, to)};
    if (attach) {
      d.attached_input.insert(link);
    } else if (!d.attached_input.erase(link)) {
      return fail(win::ERROR_INVALID_PARAMETER);
    }
    return BOOL{1};
  });
}
