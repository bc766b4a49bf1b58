// user32: window position, size, z-order, visibility, region, DPI and the cursor.
#include "winsim/core.h"

using winsim::guarded;
using winsim::not_written;

WINSIM_EXPORT BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) noexcept {
  return guarded<BOOL>([&] { return not_written<BOOL>("SetWindowPos", h, after, x, y, cx, cy, flags); });
}
WINSIM_EXPORT BOOL GetWindowRect(HWND h, RECT* r) noexcept {
  return guarded<BOOL>([&] { return not_written<BOOL>("GetWindowRect", h, r); });
}
WINSIM_EXPORT BOOL ShowWindow(HWND h, int cmd) noexcept {
  return guarded<BOOL>([&] { return not_written<BOOL>("ShowWindow", h, cmd); });
}
WINSIM_EXPORT BOOL ShowWindowAsync(HWND h, int cmd) noexcept {
  return guarded<BOOL>([&] { return not_written<BOOL>("ShowWindowAsync", h, cmd); });
}
WINSIM_EXPORT BOOL ScreenToClient(HWND h, POINT* pt) noexcept {
  return guarded<BOOL>([&] { return not_written<BOOL>("ScreenToClient", h, pt); });
}
WINSIM_EXPORT BOOL GetCursorPos(POINT* pt) noexcept {
  return guarded<BOOL>([&] { return not_written<BOOL>("GetCursorPos", pt); });
}
WINSIM_EXPORT int SetWindowRgn(HWND h, HRGN rgn, BOOL redraw) noexcept {
  return guarded<int>([&] { return not_written<int>("SetWindowRgn", h, rgn, redraw); });
}
WINSIM_EXPORT UINT GetDpiForWindow(HWND h) noexcept {
  return guarded<UINT>([&] { return not_written<UINT>("GetDpiForWindow", h); });
}
