// user32: the system DPI, system parameters (wallpaper, icon-title font), system metrics and
// colours, and the display monitors.
#include <algorithm>
#include <cstring>
#include <cwchar>

#include "user32.h"
#include "winsim/display.h"

using winsim::display;
using winsim::Lock;
using winsim::state_mutex;

namespace {

// Answers display queries from the one record behind display(), which the code here reads under
// the desktop's lock and does not change. An export logs its call through user32::enter, checks
// its arguments, then takes the lock and copies the answer out. Requests that winsim does not
// model go to not_written, with the lock not held. Monitor handles tie two exports together:
// EnumDisplayMonitors passes them to the callback, and GetMonitorInfoW finds the monitor again by
// comparing them.
constexpr UINT SPI_GETICONTITLELOGFONT = 0x1F;
constexpr UINT SPI_GETDESKWALLPAPER = 0x73;
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_CMONITORS = 80;
constexpr int COLOR_DESKTOP = 1;

struct LOGFONTW {
  LONG lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
  uint8_t lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality,
      lfPitchAndFamily;
  WCHAR lfFaceName[32];
};
// Five 4-byte fields and eight single bytes precede the name: 5 * 4 + 8 = 28.
static_assert(offsetof(LOGFONTW, lfFaceName) == 28, "x64 layout");

struct MONITORINFO {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
};
// 4 + 16 + 16 + 4 = 40 bytes, one of the two sizes GetMonitorInfoW accepts in cbSize.
static_assert(sizeof(MONITORINFO) == 40, "x64 layout");

// The device name is the host's wchar_t text, as every winsim text is, so the record is larger
// than Windows' 104 bytes; callers size it with ctypes.sizeof.
struct MONITORINFOEXW {
  // Must stay first: GetMonitorInfoW receives a MONITORINFO pointer and casts it to this type when
  // cbSize gives the larger size.
  MONITORINFO info;
  WCHAR szDevice[32];  // CCHDEVICENAME
};
static_assert(offsetof(MONITORINFOEXW, szDevice) == 40, "x64 layout");

using MONITORENUMPROC = BOOL (*)(uintptr_t, void*, RECT*, LPARAM);

// The icon-title font scaled from 96 DPI to `dpi`, rounded as MulDiv rounds.
BOOL icon_title_font(UINT size, void* out, UINT dpi) {
  // The size must match exactly; otherwise nothing is written to the caller's buffer.
  if (!out || size != sizeof(LOGFONTW)) return user32::fail(win::ERROR_INVALID_PARAMETER);
  LOGFONTW lf{};
  Lock lock(state_mutex());
  const winsim::IconTitleFont& font = display().icon_font;
  // The product is taken in 64 bits, so a large height or DPI does not overflow before the
  // division.
  const int64_t scaled = int64_t(font.height) * dpi;
  // Adding half the divisor rounds to nearest, and a negative height is negated first so that
  // halves go away from zero: -12 at 100 DPI is -1200, then 1248 / 96 = 13, so -13. Adding 48 to
  // -1200 directly would give -12.
  lf.lfHeight = static_cast<LONG>(scaled >= 0 ? (scaled + 48) / 96 : -((-scaled + 48) / 96));
  lf.lfWeight = font.weight;
  lf.lfCharSet = 1;  // DEFAULT_CHARSET
  // At most 31 characters are copied; the 32nd stays zero from the initialisation, so a long face
  // name is cut but still terminated.
  std::wcsncpy(lf.lfFaceName, font.face.c_str(), 31);
  std::memcpy(out, &lf, sizeof lf);
  return 1;
}

// The pointer leads into the shared list, so the caller must hold the lock for as long as it uses
// it. Null when no monitor is marked primary.
const winsim::Monitor* primary_monitor() {
  for (const auto& m : display().monitors)
    if (m.primary) return &m;
  return nullptr;
}

}  // namespace

WINSIM_EXPORT UINT GetDpiForSystem() noexcept {
  return winsim::guarded<UINT>(0u, [&] {
    user32::enter("GetDpiForSystem");
    Lock lock(state_mutex());
    return display().system_dpi;
  });
}

WINSIM_EXPORT BOOL SystemParametersInfoW(UINT action, UINT param, void* pv, UINT winini) noexcept {
  return winsim::guarded<BOOL>(0, [&]() -> BOOL {
    user32::enter("SystemParametersInfoW", action, param, pv, winini);
    if (action == SPI_GETDESKWALLPAPER) {
      if (!pv || param == 0) return user32::fail(win::ERROR_INVALID_PARAMETER);
      Lock lock(state_mutex());
      const std::wstring& path = display().wallpaper;
      // param counts characters including the terminator, and 0 was refused above, so the
      // subtraction cannot wrap. With param 5, a longer path is cut to 4 characters plus the NUL,
      // and the call still succeeds.
      const size_t n = std::min<size_t>(path.size(), param - 1);
      auto* buf = static_cast<WCHAR*>(pv);
      std::wmemcpy(buf, path.data(), n);
      buf[n] = L'\0';
      return 1;
    }
    if (action == SPI_GETICONTITLELOGFONT) {
      UINT dpi;
      {
        // Held only for this read, because icon_title_font takes the lock itself.
        Lock lock(state_mutex());
        dpi = display().system_dpi;
      }
      return icon_title_font(param, pv, dpi);
    }
    return winsim::not_written<BOOL>("SystemParametersInfoW(action)", action);
  });
}

WINSIM_EXPORT BOOL SystemParametersInfoForDpi(UINT action, UINT param, void* pv, UINT winini, UINT dpi) noexcept {
  return winsim::guarded<BOOL>(0, [&]() -> BOOL {
    user32::enter("SystemParametersInfoForDpi", action, param, pv, winini, dpi);
    // Scales by the caller's dpi, not the system's: a stored height of -12 gives -24 at 192.
    if (action == SPI_GETICONTITLELOGFONT) return icon_title_font(param, pv, dpi);
    // Windows answers only three actions here, and 0 for the rest; of the three, winsim writes one.
    if (action == 0x2D || action == 0x29) return winsim::not_written<BOOL>("SystemParametersInfoForDpi(metrics)");
    return user32::fail(win::ERROR_INVALID_PARAMETER);
  });
}

WINSIM_EXPORT int GetSystemMetrics(int index) noexcept {
  return winsim::guarded<int>(0, [&]() -> int {
    user32::enter("GetSystemMetrics", index);
    Lock lock(state_mutex());
    const auto& monitors = display().monitors;
    if (index == SM_CXSCREEN || index == SM_CYSCREEN) {
      const winsim::Monitor* m = primary_monitor();
      if (!m) return 0;
      const int64_t extent = index == SM_CXSCREEN ? int64_t(m->rect.right) - m->rect.left
                                                  : int64_t(m->rect.bottom) - m->rect.top;
      return static_cast<int>(extent);
    }
    if (index >= SM_XVIRTUALSCREEN && index < SM_CMONITORS) {
      if (monitors.empty()) return 0;
      // Starts from a real monitor, not from zeros, so the union does not stretch to the origin
      // when no monitor is there. Monitors spanning 0 to 1920 and -1280 to 0 give left -1280 and
      // width 3200.
      RECT v = monitors.front().rect;
      for (const auto& m : monitors) {
        v.left = std::min(v.left, m.rect.left);
        v.top = std::min(v.top, m.rect.top);
        v.right = std::max(v.right, m.rect.right);
        v.bottom = std::max(v.bottom, m.rect.bottom);
      }
      const int64_t values[] = {v.left, v.top, int64_t(v.right) - v.left, int64_t(v.bottom) - v.top};
      // 76 picks the left edge, 77 the top, 78 the width and 79 the height.
      return static_cast<int>(values[index - SM_XVIRTUALSCREEN]);
    }
    if (index == SM_CMONITORS) return static_cast<int>(monitors.size());
    lock.unlock();
    return winsim::not_written<int>("GetSystemMetrics(index)", index);
  });
}

WINSIM_EXPORT DWORD GetSysColor(int index) noexcept {
  return winsim::guarded<DWORD>(0u, [&]() -> DWORD {
    user32::enter("GetSysColor", index);
    if (index != COLOR_DESKTOP) return winsim::not_written<DWORD>("GetSysColor(index)", index);
    Lock lock(state_mutex());
    return display().desktop_color;
  });
}

// The callback runs on the calling thread, without the desktop's lock, once per monitor that meets
// the clip rectangle, with that part of the monitor's rectangle.
WINSIM_EXPORT BOOL EnumDisplayMonitors(void* hdc, const RECT* clip, MONITORENUMPROC proc, LPARAM lparam) noexcept {
  return winsim::guarded<BOOL>(0, [&]() -> BOOL {
    user32::enter("EnumDisplayMonitors", hdc, clip, reinterpret_cast<void*>(proc), lparam);
    if (!proc) return user32::fail(win::ERROR_INVALID_PARAMETER);
    if (hdc) return winsim::not_written<BOOL>("EnumDisplayMonitors(hdc)");
    std::vector<winsim::Monitor> monitors;
    {
      Lock lock(state_mutex());
      // Enumerates a copy, so the callback may call exports that take the lock, and a change to
      // the list meanwhile does not disturb the loop.
      monitors = display().monitors;
    }
    for (const auto& m : monitors) {
      RECT r = m.rect;
      if (clip) {
        r = {std::max(r.left, clip->left), std::max(r.top, clip->top), std::min(r.right, clip->right),
             std::min(r.bottom, clip->bottom)};
        // A monitor that only shares an edge with the clip has an empty intersection and is
        // skipped.
        if (r.left >= r.right || r.top >= r.bottom) continue;
      }
      if (!proc(m.handle, nullptr, &r, lparam)) return 0;  // [?] the result after an early stop
    }
    return 1;
  });
}

WINSIM_EXPORT BOOL GetMonitorInfoW(uintptr_t hmonitor, MONITORINFO* info) noexcept {
  return winsim::guarded<BOOL>(0, [&]() -> BOOL {
    user32::enter("GetMonitorInfoW", hmonitor, info);
    if (!info) return user32::fail(win::ERROR_INVALID_PARAMETER);
    // The caller must set cbSize beforehand: it tells how much room there is, and so whether the
    // device name may be written.
    if (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW))
      return user32::fail(win::ERROR_INVALID_PARAMETER);
    Lock lock(state_mutex());
    const auto& monitors = display().monitors;
    for (size_t i = 0; i < monitors.size(); ++i) {
      const winsim::Monitor& m = monitors[i];
      if (m.handle != hmonitor) continue;
      // The handle is known but its details are withheld: info stays as it was, and user32::fail
      // is not involved.
      if (!m.info_available) return 0;
      info->rcMonitor = m.rect;
      info->rcWork = m.work;
      info->dwFlags = m.primary ? 1 : 0;
      // The display device's name, \\.\DISPLAYn, numbered as EnumDisplayMonitors lists them.
      if (info->cbSize == sizeof(MONITORINFOEXW))
        std::swprintf(reinterpret_cast<MONITORINFOEXW*>(info)->szDevice, 32, L"\\\\.\\DISPLAY%zu", i + 1);
      return 1;
    }
    return user32::fail(1461);  // ERROR_INVALID_MONITOR_HANDLE
  });
}
