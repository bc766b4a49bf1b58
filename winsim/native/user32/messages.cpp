// user32: thread message queues, dispatch and thread timers.
#include "winsim/core.h"

using winsim::guarded;
using winsim::not_written;

WINSIM_EXPORT BOOL GetMessageW(MSG* msg, HWND filter, UINT min, UINT max) noexcept {
  return guarded<BOOL>([&] { return not_written<BOOL>("GetMessageW", msg, filter, min, max); });
}
WINSIM_EXPORT BOOL TranslateMessage(const MSG* msg) noexcept {
  return guarded<BOOL>([&] { return not_written<BOOL>("TranslateMessage", msg); });
}
WINSIM_EXPORT LRESULT DispatchMessageW(const MSG* msg) noexcept {
  return guarded<LRESULT>([&] { return not_written<LRESULT>("DispatchMessageW", msg); });
}
WINSIM_EXPORT UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT ms, TIMERPROC fn) noexcept {
  return guarded<UINT_PTR>([&] { return not_written<UINT_PTR>("SetTimer", h, id, ms, fn); });
}
