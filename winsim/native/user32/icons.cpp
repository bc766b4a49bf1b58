// user32: icons and the device contexts of the screen and of windows (GetIconInfo, DestroyIcon,
// GetDC, ReleaseDC).
#include <string>

#include "user32.h"
#include "winsim/gdi.h"

using winsim::gdi_handle;
using winsim::gdi_pointer;
using winsim::Lock;
using winsim::Release;
using winsim::state_mutex;

namespace {

// Looks up icons and device contexts by handle number in tables shared by the whole simulator,
// always under the state lock. DestroyIcon and ReleaseDC fetch a Release outcome inside the lock
// and judge it once the lock is gone: released is success, released_before also records a fault
// naming the function and handle, and anything else just fails. GetDC creates the screen and
// window contexts that ReleaseDC later takes back.
std::string named(const char* function, const void* handle) {
  return std::string(function) + "(" + std::to_string(gdi_handle(handle)) + ")";
}

}  // namespace

// The bitmaps handed out are new objects that the caller deletes with DeleteObject.
WINSIM_EXPORT BOOL GetIconInfo(void* icon, ICONINFO* info) noexcept {
  return winsim::guarded<BOOL>(0, [&]() -> BOOL {
    user32::enter("GetIconInfo", icon, static_cast<void*>(info));
    // Tested before the handle, so an injected failure hits valid icons too and creates no
    // bitmaps.
    if (winsim::injected_failure("GetIconInfo")) return user32::fail(win::ERROR_INVALID_CURSOR_HANDLE);
    Lock lock(state_mutex());
    const winsim::Icon* found = winsim::find_icon(gdi_handle(icon));
    if (!found) return user32::fail(win::ERROR_INVALID_CURSOR_HANDLE);
    if (!info) return user32::fail(win::ERROR_INVALID_PARAMETER);
    // Filled locally and copied to the caller at the end, so a failed call leaves *info untouched.
    ICONINFO out{};
    out.fIcon = 1;
    out.xHotspot = static_cast<DWORD>(found->width / 2);
    out.yHotspot = static_cast<DWORD>(found->height / 2);
    if (found->has_mask) {
      // Without colour, one 1-bit bitmap holds the AND mask above the XOR mask, hence the double
      // height: a 32x32 icon gives 32x64. With colour the mask stays 32x32.
      winsim::Bitmap mask{found->width, found->has_color ? found->height : 2 * found->height, 1, found->mask};
      out.hbmMask = gdi_pointer(winsim::new_bitmap(std::move(mask)));
    }
    if (found->has_color) {
      winsim::Bitmap color{found->width, found->height, 32, found->bgra};
      out.hbmColor = gdi_pointer(winsim::new_bitmap(std::move(color)));
    }
    *info = out;
    return 1;
  });
}

WINSIM_EXPORT BOOL DestroyIcon(void* icon) noexcept {
  return winsim::guarded<BOOL>(0, [&]() -> BOOL {
    user32::enter("DestroyIcon", icon);
    Release outcome;
    {
      Lock lock(state_mutex());
      outcome = winsim::destroy_icon(gdi_handle(icon));
    }
    if (outcome == Release::released) return 1;
    // Windows may have handed the number to another icon by now: the test fails instead.
    if (outcome == Release::released_before) winsim::record_fault(named("DestroyIcon", icon) + ": destroyed twice");
    return user32::fail(win::ERROR_INVALID_CURSOR_HANDLE);
  });
}

WINSIM_EXPORT void* GetDC(HWND hwnd) noexcept {
  return winsim::guarded<void*>(nullptr, [&]() -> void* {
    user32::enter("GetDC", hwnd);
    if (winsim::injected_failure("GetDC")) return nullptr;
    Lock lock(state_mutex());
    winsim::Dc dc{winsim::DcKind::screen, 0};
    if (hwnd) {
      // An unknown window fails here before any context is created. A null hwnd skips this and
      // keeps window 0, which ReleaseDC matches against a null hwnd.
      if (!user32::window_arg(hwnd)) return nullptr;
      dc = {winsim::DcKind::window, reinterpret_cast<uintptr_t>(hwnd)};
    }
    return gdi_pointer(winsim::new_dc(dc));
  });
}

// 1 when the context was a common one from GetDC for the same window, else 0.
WINSIM_EXPORT int ReleaseDC(HWND hwnd, void* hdc) noexcept {
  return winsim::guarded<int>(0, [&]() -> int {
    user32::enter("ReleaseDC", hwnd, hdc);
    Release outcome = Release::unknown;
    {
      Lock lock(state_mutex());
      const winsim::Dc* dc = winsim::find_dc(gdi_handle(hdc));
      // A mismatch returns before delete_dc, so the context stays alive. A handle that is not
      // found goes on to delete_dc, which tells one released earlier from one never known.
      if (dc && (dc->kind == winsim::DcKind::memory || dc->window != reinterpret_cast<uintptr_t>(hwnd))) return 0;
      outcome = winsim::delete_dc(gdi_handle(hdc));
    }
    if (outcome == Release::released) return 1;
    if (outcome == Release::released_before) winsim::record_fault(named("ReleaseDC", hdc) + ": released twice");
    return 0;
  });
}
