// The desktop's displays and the settings user32 reports about them: monitors with rectangles,
// work areas, primary flag and effective DPI, the system DPI, the wallpaper, the icon-title font
// and the desktop colour. Shared by user32 and shcore; the control API sets them.
#pragma once

#include <string>
#include <vector>

#include "winsim/core.h"

namespace winsim {

struct Monitor {
  uintptr_t handle;
  RECT rect;
  RECT work;
  bool primary;
  uint32_t dpi;           // effective DPI that GetDpiForMonitor reports (may be 0)
  HRESULT dpi_status;     // what GetDpiForMonitor answers for it
  bool info_available;    // false: GetMonitorInfoW fails for it
};

struct IconTitleFont {
  LONG height = -12;  // at 96 DPI
  LONG weight = 400;
  std::wstring face = L"Segoe UI";
};

struct Display {
  std::vector<Monitor> monitors;  // in the order EnumDisplayMonitors reports them
  uint32_t system_dpi = 96;
  std::wstring wallpaper;
  IconTitleFont icon_font;
  uint32_t desktop_color = 0;  // COLORREF 0x00BBGGRR
};

// The display state; hold state_mutex() while using it.
WINSIM_CORE_API Display& display();

}  // namespace winsim
