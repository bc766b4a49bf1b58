// user32: window longs (styles, procedure, user data) and the window procedure chain.
#include "winsim/core.h"

using winsim::guarded;
using winsim::not_written;

WINSIM_EXPORT LONG_PTR GetWindowLongPtrW(HWND h, int idx) noexcept {
  return guarded<LONG_PTR>([&] { return not_written<LONG_PTR>("GetWindowLongPtrW", h, idx); });
}
WINSIM_EXPORT LONG_PTR SetWindowLongPtrW(HWND h, int idx, LONG_PTR v) noexcept {
  return guarded<LONG_PTR>([&] { return not_written<LONG_PTR>("SetWindowLongPtrW", h, idx, v); });
}
WINSIM_EXPORT LONG GetWindowLongW(HWND h, int idx) noexcept {
  return guarded<LONG>([&] { return not_written<LONG>("GetWindowLongW", h, idx); });
}
WINSIM_EXPORT LONG SetWindowLongW(HWND h, int idx, LONG v) noexcept {
  return guarded<LONG>([&] { return not_written<LONG>("SetWindowLongW", h, idx, v); });
}
WINSIM_EXPORT LRESULT CallWindowProcW(WNDPROC prev, HWND h, UINT msg, WPARAM wp, LPARAM lp) noexcept {
  return guarded<LRESULT>([&] { return not_written<LRESULT>("CallWindowProcW", prev, h, msg, wp, lp); });
}
WINSIM_EXPORT LRESULT DefWindowProcW(HWND h, UINT msg, WPARAM wp, LPARAM lp) noexcept {
  return guarded<LRESULT>([&] { return not_written<LRESULT>("DefWindowProcW", h, msg, wp, lp); });
}
