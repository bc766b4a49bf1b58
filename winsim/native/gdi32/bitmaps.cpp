// gdi32: bitmaps and memory device contexts (CreateCompatibleDC, DeleteDC, GetObjectW, GetDIBits).
#include "winsim/desktop.h"

WINSIM_EXPORT void* CreateCompatibleDC(void* hdc) noexcept {
  return winsim::guarded<void*>(nullptr, [&] { return winsim::not_written<void*>("CreateCompatibleDC", hdc); });
}

WINSIM_EXPORT BOOL DeleteDC(void* hdc) noexcept {
  return winsim::guarded<BOOL>(0, [&] { return winsim::not_written<BOOL>("DeleteDC", hdc); });
}

WINSIM_EXPORT int GetObjectW(void* object, int size, void* out) noexcept {
  return winsim::guarded<int>(0, [&] { return winsim::not_written<int>("GetObjectW", object, size, out); });
}

WINSIM_EXPORT int GetDIBits(void* hdc, void* bitmap, UINT start, UINT lines, void* bits, void* info,
                            UINT usage) noexcept {
  return winsim::guarded<int>(0, [&] {
    return winsim::not_written<int>("GetDIBits", hdc, bitmap, start, lines, bits, info, usage);
  });
}
