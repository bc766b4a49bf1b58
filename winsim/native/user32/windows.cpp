// user32: finding windows and walking the window tree.
#include "winsim/core.h"

using winsim::ClassName;
using winsim::guarded;
using winsim::not_written;
using winsim::Text;

WINSIM_EXPORT HWND FindWindowW(LPCWSTR cls, LPCWSTR title) noexcept {
  return guarded<HWND>([&] { return not_written<HWND>("FindWindowW", ClassName{cls}, Text{title}); });
}
WINSIM_EXPORT HWND FindWindowExW(HWND parent, HWND after, LPCWSTR cls, LPCWSTR title) noexcept {
  return guarded<HWND>([&] {
    return not_written<HWND>("FindWindowExW", parent, after, ClassName{cls}, Text{title});
  });
}
WINSIM_EXPORT BOOL EnumWindows(WNDENUMPROC cb, LPARAM lp) noexcept {
  return guarded<BOOL>([&] { return not_written<BOOL>("EnumWindows", cb, lp); });
}
WINSIM_EXPORT BOOL EnumChildWindows(HWND parent, WNDENUMPROC cb, LPARAM lp) noexcept {
  return guarded<BOOL>([&] { return not_written<BOOL>("EnumChildWindows", parent, cb, lp); });
}
WINSIM_EXPORT HWND GetWindow(HWND h, UINT cmd) noexcept {
  return guarded<HWND>([&] { return not_written<HWND>("GetWindow", h, cmd); });
}
WINSIM_EXPORT HWND GetParent(HWND h) noexcept {
  return guarded<HWND>([&] { return not_written<HWND>("GetParent", h); });
}
WINSIM_EXPORT HWND GetAncestor(HWND h, UINT flags) noexcept {
  return guarded<HWND>([&] { return not_written<HWND>("GetAncestor", h, flags); });
}
WINSIM_EXPORT HWND SetParent(HWND child, HWND parent) noexcept {
  return guarded<HWND>([&] { return not_written<HWND>("SetParent", child, parent); });
}
WINSIM_EXPORT BOOL IsWindow(HWND h) noexcept {
  return guarded<BOOL>([&] { return not_written<BOOL>("IsWindow", h); });
}
WINSIM_EXPORT BOOL IsWindowVisible(HWND h) noexcept {
  return guarded<BOOL>([&] { return not_written<BOOL>("IsWindowVisible", h); });
}
WINSIM_EXPORT BOOL IsIconic(HWND h) noexcept {
  return guarded<BOOL>([&] { return not_written<BOOL>("IsIconic", h); });
}
WINSIM_EXPORT DWORD GetWindowThreadProcessId(HWND h, LPDWORD pid) noexcept {
  return guarded<DWORD>([&] { return not_written<DWORD>("GetWindowThreadProcessId", h, pid); });
}
WINSIM_EXPORT HWND WindowFromPoint(POINT pt) noexcept {
  return guarded<HWND>([&] { return not_written<HWND>("WindowFromPoint", pt); });
}
