// shcore: the effective DPI of a monitor.
#include "winsim/display.h"

using winsim::Lock;

// Looks a monitor up by its handle, under the desktop's lock, and answers its one stored DPI for
// both axes.
WINSIM_EXPORT HRESULT GetDpiForMonitor(uintptr_t hmonitor, int type, UINT* dpi_x, UINT* dpi_y) noexcept {
  return winsim::guarded<HRESULT>(win::E_FAIL, [&]() -> HRESULT {
    winsim::log_call("GetDpiForMonitor", hmonitor, type, dpi_x, dpi_y);
    if (!dpi_x || !dpi_y || type < 0 || type > 2) return win::E_INVALIDARG;
    if (type != 0) return winsim::not_written<HRESULT>("GetDpiForMonitor(angular or raw)");
    Lock lock(winsim::state_mutex());
    for (const auto& m : winsim::display().monitors) {
      if (m.handle != hmonitor) continue;
      // A monitor can carry a status other than S_OK; the caller gets that status and both outputs
      // stay unwritten.
      if (m.dpi_status != win::S_OK) return m.dpi_status;
      *dpi_x = *dpi_y = m.dpi;
      return win::S_OK;
    }
    return win::E_INVALIDARG;
  });
}
