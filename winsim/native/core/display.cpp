// The desktop's displays and display settings, with their control entries and reset.
#include <algorithm>

#include "winsim/control.h"
#include "winsim/display.h"


namespace winsim {
namespace {

// Keeps one process-wide Display record and lets the control entries rewrite its monitors, system
// DPI, wallpaper, icon title font and desktop colour. The record is built from fresh_display on
// first use, and a hook registered during static initialization puts the same defaults back on a
// reset. display() takes no lock itself, so each entry takes the state lock before it touches the
// record.
constexpr uintptr_t kFirstMonitor = 0x10001;

// A fresh desktop: one primary 1920x1080 monitor at 96 DPI with a 40-pixel taskbar at the bottom.
Display fresh_display() {
  Display d;
  d.monitors.push_back(Monitor{kFirstMonitor, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true, 96, 0, true});
  return d;
}

Display*& current() {
  static Display* d = new Display(fresh_display());  // never destroyed: exports may run at exit
  return d;
}

void reset_display() {
  Lock lock(state_mutex());
  *current() = fresh_display();
}

struct Registration {
  Registration() { register_reset(&reset_display); }
} registration;

}  // namespace

Display& display() { return *current(); }

}  // namespace winsim

using namespace winsim;

void winsim_clear_monitors(void) {
  guarded<void>([&] {
    Lock lock(state_mutex());
    display().monitors.clear();
  });
}

uintptr_t winsim_add_monitor(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t work_left,
                             int32_t work_top, int32_t work_right, int32_t work_bottom, int primary, uint32_t dpi,
                             int32_t dpi_status, int info_available) {
  return guarded<uintptr_t>(0, [&] {
    Lock lock(state_mutex());
    auto& monitors = display().monitors;
    uintptr_t handle = kFirstMonitor;
    // The new handle is one above the highest in the list, or 0x10001 when the list is empty:
    // after 0x10001 and 0x10002 comes 0x10003. Clearing the monitors therefore starts the
    // numbering again.
    for (const Monitor& m : monitors) handle = std::max(handle, m.handle + 1);
    monitors.push_back(Monitor{handle, {left, top, right, bottom}, {work_left, work_top, work_right, work_bottom},
                               primary != 0, dpi, dpi_status, info_available != 0});
    return handle;
  });
}

void winsim_set_system_dpi(uint32_t dpi) {
  guarded<void>([&] {
    Lock lock(state_mutex());
    display().system_dpi = dpi;
  });
}

void winsim_set_wallpaper(const wchar_t* path) {
  guarded<void>([&] {
    Lock lock(state_mutex());
    display().wallpaper = path ? path : L"";
  });
}

void winsim_set_icon_title_font(const wchar_t* face, int32_t height, int32_t weight) {
  guarded<void>([&] {
    Lock lock(state_mutex());
    display().icon_font = IconTitleFont{height, weight, face ? face : L""};
  });
}

void winsim_set_desktop_color(uint32_t colorref) {
  guarded<void>([&] {
    Lock lock(state_mutex());
    // Only the low 24 bits are kept: 0xFF102030 is stored as 0x102030.
    display().desktop_color = colorref & 0xFFFFFFu;
  });
}
