/* Displays and desktop measurements: EnumDisplayMonitors, GetMonitorInfoW, GetSystemMetrics,
   GetDpiForSystem, GetDpiForMonitor, SystemParametersInfoW, SystemParametersInfoForDpi,
   GetSysColor. */
#include "probe.h"
#include <shellscalingapi.h>

/* The callback fills these and main reads them once the enumeration has returned. The last three
   describe the primary monitor alone. */
static int monitors, primaries, origin_ok, work_inside;
/* The first handle met is kept through both enumerations, and the GetMonitorInfoW and
   GetDpiForMonitor calls below use it. */
static HMONITOR first;
static RECT primary_rect;

/* The last parameter carries main's wish to stop. With 0 the callback returns 1 and the
   enumeration goes on; with 1 it returns 0 and the enumeration ends after one monitor. */
static BOOL CALLBACK each_monitor(HMONITOR m, HDC dc, LPRECT r, LPARAM stop) {
  MONITORINFO mi = {sizeof mi};
  ++monitors;
  if (!first) first = m;
  if (GetMonitorInfoW(m, &mi) && (mi.dwFlags & MONITORINFOF_PRIMARY)) {
    ++primaries;
    primary_rect = mi.rcMonitor;
    /* Without a device context the rectangle passed in is the monitor's own in virtual-screen
       coordinates, so it has to equal rcMonitor and dc has to be null. */
    origin_ok = mi.rcMonitor.left == 0 && mi.rcMonitor.top == 0 && EqualRect(r, &mi.rcMonitor) && dc == NULL;
    /* Equal edges count as inside, because a work area may fill the whole monitor when nothing is
       docked. */
    work_inside = mi.rcWork.left >= mi.rcMonitor.left && mi.rcWork.right <= mi.rcMonitor.right &&
                  mi.rcWork.top >= mi.rcMonitor.top && mi.rcWork.bottom <= mi.rcMonitor.bottom;
  }
  return !stop;
}

int main(void) {
  fresh();
  BOOL r = EnumDisplayMonitors(NULL, NULL, each_monitor, 0);
  report("EnumDisplayMonitors", "every monitor", "%d, %d monitor(s), %d primary, at the origin %d, work area inside %d",
         r, monitors, primaries, origin_ok, work_inside);
  /* Only the count is reset, since it is the one figure the second report prints. The primary
     monitor's rectangle stays available for the comparisons below. */
  monitors = 0;
  r = EnumDisplayMonitors(NULL, NULL, each_monitor, 1);
  report("EnumDisplayMonitors", "stopped by the callback", "%d, %d monitor(s)", r, monitors);
  MONITORINFO mi = {0};
  SetLastError(0);
  report("GetMonitorInfoW", "cbSize 0", "%d", GetMonitorInfoW(first, &mi));
  MONITORINFOEXW mx;
  /* The fill makes fields the call does not write show up as odd values instead of believable
     zeros. The size is set afterwards because the fill would overwrite it. */
  memset(&mx, 0x55, sizeof mx);
  mx.cbSize = sizeof mx;
  r = GetMonitorInfoW(first, (MONITORINFO *)&mx);
  char device[64];
  WideCharToMultiByte(CP_UTF8, 0, mx.szDevice, -1, device, sizeof device, NULL, NULL);
  report("GetMonitorInfoW", "MONITORINFOEXW", "%d, primary %lu, device %s", r, mx.dwFlags & MONITORINFOF_PRIMARY,
         device);
  report("GetSystemMetrics", "SM_CMONITORS", "%d", GetSystemMetrics(SM_CMONITORS));
  /* Right and bottom equal width and height only because the primary monitor's left and top are 0,
     which origin_ok reported above. */
  report("GetSystemMetrics", "SM_CXSCREEN and SM_CYSCREEN are the primary monitor's", "%d",
         GetSystemMetrics(SM_CXSCREEN) == primary_rect.right && GetSystemMetrics(SM_CYSCREEN) == primary_rect.bottom);
  /* This comparison holds only where a single monitor makes up the whole virtual screen. A second
     monitor would widen it or move its origin. */
  report("GetSystemMetrics", "the virtual screen of one monitor", "%d",
         GetSystemMetrics(SM_XVIRTUALSCREEN) == 0 && GetSystemMetrics(SM_YVIRTUALSCREEN) == 0 &&
             GetSystemMetrics(SM_CXVIRTUALSCREEN) == primary_rect.right &&
             GetSystemMetrics(SM_CYVIRTUALSCREEN) == primary_rect.bottom);
  report("GetDpiForSystem", "not DPI-aware", "%u", GetDpiForSystem());
  UINT x = 0, y = 0;
  HRESULT hr = GetDpiForMonitor(first, MDT_EFFECTIVE_DPI, &x, &y);
  report("GetDpiForMonitor", "effective DPI", "%#lx, %u %u", (unsigned long)hr, x, y);
  hr = GetDpiForMonitor(first, MDT_EFFECTIVE_DPI, NULL, &y);
  report("GetDpiForMonitor", "a NULL pointer", "%#lx", (unsigned long)hr);

  LOGFONTW lf = {0}, at192 = {0};
  r = SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof lf, &lf, 0);
  report("SystemParametersInfoW", "SPI_GETICONTITLELOGFONT", "%d, height negative %d, a face %d", r, lf.lfHeight < 0,
         lf.lfFaceName[0] != 0);
  /* 192 is twice 96, so the height has to double with its sign kept: -12 at 96 would become -24. */
  r = SystemParametersInfoForDpi(SPI_GETICONTITLELOGFONT, sizeof at192, &at192, 0, 192);
  report("SystemParametersInfoForDpi", "SPI_GETICONTITLELOGFONT at 192", "%d, twice the height at 96 %d", r,
         at192.lfHeight == 2 * lf.lfHeight);
  wchar_t wallpaper[MAX_PATH];
  SetLastError(0);
  r = SystemParametersInfoForDpi(SPI_GETDESKWALLPAPER, MAX_PATH, wallpaper, 0, 96);
  report("SystemParametersInfoForDpi", "an action it does not take", "%d", r);
  /* A COLORREF keeps red, green and blue in the low three bytes, so the shift leaves the byte that
     should be 0. The colour itself depends on the user's settings and is left out of the report. */
  report("GetSysColor", "COLOR_DESKTOP", "high byte %lu", GetSysColor(COLOR_DESKTOP) >> 24);
  return 0;
}
