// gdi32: regions (the round rectangles a window may be given as its shape).
#include <algorithm>

#include <string>

#include "winsim/desktop.h"
#include "winsim/gdi.h"

using winsim::guarded;
using winsim::Lock;
using winsim::state_mutex;

WINSIM_EXPORT HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h) noexcept {
  return guarded<HRGN>(nullptr, [&] {
    winsim::log_call("CreateRoundRectRgn", x1, y1, x2, y2, w, h);
    // The region leaves out the last column and row of the rectangle given; the corner ellipse
    // is at most the region's own size.
    int left = std::min(x1, x2), top = std::min(y1, y2);
    int right = std::max(std::max(x1, x2) - 1, left), bottom = std::max(std::max(y1, y2) - 1, top);
    winsim::Region r{left, top, right, bottom, std::min(right - left, std::abs(w)), std::min(bottom - top, std::abs(h))};
    Lock lock(state_mutex());
    return reinterpret_cast<HRGN>(static_cast<uintptr_t>(winsim::new_region(r)));
  });
}

// Regions and bitmaps are the GDI objects winsim makes; any other handle is not one it made.
WINSIM_EXPORT BOOL DeleteObject(void* obj) noexcept {
  return guarded<BOOL>(0, [&] {
    winsim::log_call("DeleteObject", reinterpret_cast<HRGN>(obj));
    Lock lock(state_mutex());
    switch (winsim::delete_bitmap(winsim::gdi_handle(obj))) {
      case winsim::Release::released:
        return BOOL{1};
      case winsim::Release::released_before:
        lock.unlock();
        winsim::record_fault("DeleteObject(" + std::to_string(winsim::gdi_handle(obj)) + "): deleted twice");
        return BOOL{0};
      case winsim::Release::unknown:
        break;
    }
    auto& regions = winsim::desktop().regions;
    auto it = regions.find(static_cast<winsim::Handle>(reinterpret_cast<uintptr_t>(obj)));
    // A region a window owns is the system's: deleting it is the caller's error.
    if (!obj || it == regions.end() || it->second.owner_window) return BOOL{0};
    regions.erase(it);
    return BOOL{1};
  });
}
