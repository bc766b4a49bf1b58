// user32: icons and the screen's device context (GetIconInfo, DestroyIcon, GetDC, ReleaseDC).
#include "winsim/desktop.h"

WINSIM_EXPORT BOOL GetIconInfo(void* icon, void* info) noexcept {
  return winsim::guarded<BOOL>(0, [&] { return winsim::not_written<BOOL>("GetIconInfo", icon, info); });
}

WINSIM_EXPORT BOOL DestroyIcon(void* icon) noexcept {
  return winsim::guarded<BOOL>(0, [&] { return winsim::not_written<BOOL>("DestroyIcon", icon); });
}

WINSIM_EXPORT void* GetDC(HWND hwnd) noexcept {
  return winsim::guarded<void*>(nullptr, [&] { return winsim::not_written<void*>("GetDC", hwnd); });
}

WINSIM_EXPORT int ReleaseDC(HWND hwnd, void* hdc) noexcept {
  return winsim::guarded<int>(0, [&] { return winsim::not_written<int>("ReleaseDC", hwnd, hdc); });
}
