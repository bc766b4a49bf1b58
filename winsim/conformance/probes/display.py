"""Displays and desktop measurements: EnumDisplayMonitors, GetMonitorInfoW, GetSystemMetrics,
GetDpiForSystem, GetDpiForMonitor, SystemParametersInfoW, SystemParametersInfoForDpi,
GetSysColor."""
import ctypes
from ctypes import wintypes

from probe import desktop, fresh, hexa, report, user32

SM_CXSCREEN, SM_CYSCREEN, SM_XVIRTUALSCREEN, SM_YVIRTUALSCREEN = 0, 1, 76, 77
SM_CXVIRTUALSCREEN, SM_CYVIRTUALSCREEN, SM_CMONITORS = 78, 79, 80
SPI_GETICONTITLELOGFONT, SPI_GETDESKWALLPAPER, COLOR_DESKTOP, MAX_PATH = 0x1F, 0x73, 1, 260
MONITORENUMPROC = ctypes.WINFUNCTYPE(wintypes.BOOL, ctypes.c_void_p, ctypes.c_void_p, ctypes.POINTER(wintypes.RECT),
                                     wintypes.LPARAM)


class MONITORINFO(ctypes.Structure):
    _fields_ = [("cbSize", wintypes.DWORD), ("rcMonitor", wintypes.RECT), ("rcWork", wintypes.RECT),
                ("dwFlags", wintypes.DWORD)]


class MONITORINFOEXW(ctypes.Structure):
    _fields_ = [("info", MONITORINFO), ("szDevice", ctypes.c_wchar * 32)]  # the host's wchar_t


class LOGFONTW(ctypes.Structure):
    _fields_ = [("lfHeight", wintypes.LONG), ("lfWidth", wintypes.LONG), ("lfEscapement", wintypes.LONG),
                ("lfOrientation", wintypes.LONG), ("lfWeight", wintypes.LONG), ("rest", ctypes.c_ubyte * 8),
                ("lfFaceName", ctypes.c_wchar * 32)]  # the host's wchar_t, as the modules declare it


for name, restype, argtypes in (
        ("EnumDisplayMonitors", wintypes.BOOL, [ctypes.c_void_p, ctypes.c_void_p, MONITORENUMPROC, wintypes.LPARAM]),
        ("GetMonitorInfoW", wintypes.BOOL, [ctypes.c_void_p, ctypes.POINTER(MONITORINFO)]),
        ("GetSystemMetrics", ctypes.c_int, [ctypes.c_int]),
        ("GetDpiForSystem", wintypes.UINT, []),
        ("SystemParametersInfoW", wintypes.BOOL, [wintypes.UINT, wintypes.UINT, ctypes.c_void_p, wintypes.UINT]),
        ("SystemParametersInfoForDpi", wintypes.BOOL,
         [wintypes.UINT, wintypes.UINT, ctypes.c_void_p, wintypes.UINT, wintypes.UINT]),
        ("GetSysColor", wintypes.DWORD, [ctypes.c_int])):
    f = getattr(user32, name)
    f.restype, f.argtypes = restype, argtypes
shcore = ctypes.WinDLL("shcore", use_last_error=True)
shcore.GetDpiForMonitor.restype = ctypes.c_int32  # the HRESULT as a number, as the C side prints it
shcore.GetDpiForMonitor.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.POINTER(wintypes.UINT),
                                    ctypes.POINTER(wintypes.UINT)]


def run():
    fresh()
    # One monitor, as Wine's null display has: its size does not enter the lines.
    desktop.set_monitors([{"rect": (0, 0, 1024, 768), "work": (0, 0, 1024, 728), "primary": True}])
    seen = {"monitors": 0, "primaries": 0, "origin": 0, "work": 0, "first": None, "rect": None}

    def each(m, dc, r, stop):
        seen["monitors"] += 1
        seen["first"] = seen["first"] or m
        mi = MONITORINFO(ctypes.sizeof(MONITORINFO))
        if user32.GetMonitorInfoW(m, ctypes.byref(mi)) and mi.dwFlags & 1:
            seen["primaries"] += 1
            mon, work = mi.rcMonitor, mi.rcWork
            seen["rect"] = (mon.left, mon.top, mon.right, mon.bottom)
            given = r.contents
            seen["origin"] = int(mon.left == 0 and mon.top == 0 and dc is None and
                                 (given.left, given.top, given.right, given.bottom) == seen["rect"])
            seen["work"] = int(work.left >= mon.left and work.right <= mon.right and work.top >= mon.top and
                               work.bottom <= mon.bottom)
        return not stop

    callback = MONITORENUMPROC(each)
    r = user32.EnumDisplayMonitors(None, None, callback, 0)
    report("EnumDisplayMonitors", "every monitor", f"{r}, {seen['monitors']} monitor(s), {seen['primaries']} primary, "
           f"at the origin {seen['origin']}, work area inside {seen['work']}")
    seen["monitors"] = 0
    r = user32.EnumDisplayMonitors(None, None, callback, 1)
    report("EnumDisplayMonitors", "stopped by the callback", f"{r}, {seen['monitors']} monitor(s)")
    report("GetMonitorInfoW", "cbSize 0", str(user32.GetMonitorInfoW(seen["first"], ctypes.byref(MONITORINFO()))))
    mx = MONITORINFOEXW.from_buffer_copy(b"\x55" * ctypes.sizeof(MONITORINFOEXW))
    mx.info.cbSize = ctypes.sizeof(mx)
    r = user32.GetMonitorInfoW(seen["first"], ctypes.cast(ctypes.pointer(mx), ctypes.POINTER(MONITORINFO)))
    report("GetMonitorInfoW", "MONITORINFOEXW", f"{r}, primary {mx.info.dwFlags & 1}, device {mx.szDevice}")
    metric = user32.GetSystemMetrics
    _, _, right, bottom = seen["rect"]
    report("GetSystemMetrics", "SM_CMONITORS", str(metric(SM_CMONITORS)))
    report("GetSystemMetrics", "SM_CXSCREEN and SM_CYSCREEN are the primary monitor's",
           str(int(metric(SM_CXSCREEN) == right and metric(SM_CYSCREEN) == bottom)))
    report("GetSystemMetrics", "the virtual screen of one monitor",
           str(int((metric(SM_XVIRTUALSCREEN), metric(SM_YVIRTUALSCREEN), metric(SM_CXVIRTUALSCREEN),
                    metric(SM_CYVIRTUALSCREEN)) == (0, 0, right, bottom))))
    report("GetDpiForSystem", "not DPI-aware", str(user32.GetDpiForSystem()))
    x, y = wintypes.UINT(0), wintypes.UINT(0)
    hr = shcore.GetDpiForMonitor(seen["first"], 0, ctypes.byref(x), ctypes.byref(y))
    report("GetDpiForMonitor", "effective DPI", f"{hexa(hr & 0xFFFFFFFF)}, {x.value} {y.value}")
    hr = shcore.GetDpiForMonitor(seen["first"], 0, None, ctypes.byref(y))
    report("GetDpiForMonitor", "a NULL pointer", hexa(hr & 0xFFFFFFFF))

    lf, at192 = LOGFONTW(), LOGFONTW()
    r = user32.SystemParametersInfoW(SPI_GETICONTITLELOGFONT, ctypes.sizeof(lf), ctypes.byref(lf), 0)
    report("SystemParametersInfoW", "SPI_GETICONTITLELOGFONT",
           f"{r}, height negative {int(lf.lfHeight < 0)}, a face {int(bool(lf.lfFaceName))}")
    r = user32.SystemParametersInfoForDpi(SPI_GETICONTITLELOGFONT, ctypes.sizeof(at192), ctypes.byref(at192), 0, 192)
    report("SystemParametersInfoForDpi", "SPI_GETICONTITLELOGFONT at 192",
           f"{r}, twice the height at 96 {int(at192.lfHeight == 2 * lf.lfHeight)}")
    wallpaper = ctypes.create_unicode_buffer(MAX_PATH)
    r = user32.SystemParametersInfoForDpi(SPI_GETDESKWALLPAPER, MAX_PATH, wallpaper, 0, 96)
    report("SystemParametersInfoForDpi", "an action it does not take", str(r))
    report("GetSysColor", "COLOR_DESKTOP", f"high byte {user32.GetSysColor(COLOR_DESKTOP) >> 24}")
