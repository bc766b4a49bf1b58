// user32: low-level hooks and the sharing of input state between threads.
#include "winsim/core.h"

using winsim::guarded;
using winsim::not_written;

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
  return guarded<BOOL>([&] { return not_written<BOOL>("AttachThreadInput", from, to, attach); });
}
