# winsim's displays and display settings: monitors through EnumDisplayMonitors, GetMonitorInfoW
# and shcore's GetDpiForMonitor, the screen metrics, the system DPI, the wallpaper, the
# icon-title font and the desktop colour.
import ctypes

import pytest

V, U32, I32 = ctypes.c_void_p, ctypes.c_uint32, ctypes.c_int32
WCHAR = ctypes.sizeof(ctypes.c_wchar)
E_INVALIDARG = -2147024809
PROC = ctypes.WINFUNCTYPE(ctypes.c_int, V, V, ctypes.POINTER(ctypes.wintypes.RECT), ctypes.c_ssize_t)


class MONITORINFO(ctypes.Structure):
    _fields_ = [("cbSize", U32), ("rcMonitor", ctypes.wintypes.RECT), ("rcWork", ctypes.wintypes.RECT),
                ("dwFlags", U32)]


class LOGFONTW(ctypes.Structure):
    _fields_ = [("lfHeight", I32), ("lfWidth", I32), ("lfEscapement", I32), ("lfOrientation", I32),
                ("lfWeight", I32)] + [(f"b{i}", ctypes.c_byte) for i in range(8)] + [
                ("lfFaceName", ctypes.c_wchar * 32)]


@pytest.fixture
def u32():
    lib = ctypes.WinDLL("user32")
    lib.EnumDisplayMonitors.argtypes = [V, V, PROC, ctypes.c_ssize_t]
    lib.GetMonitorInfoW.argtypes = [V, V]
    return lib


def enumerate_monitors(u32, clip=None, stop_after=None):
    seen = []

    def cb(hmon, hdc, rect, lparam):
        r = rect.contents
        seen.append((hmon, hdc, (r.left, r.top, r.right, r.bottom), lparam))
        return stop_after is None or len(seen) < stop_after

    result = u32.EnumDisplayMonitors(None, clip, PROC(cb), 77)
    return result, seen


def info(u32, hmon, size=40):
    mi = MONITORINFO(cbSize=size)
    ok = u32.GetMonitorInfoW(hmon, ctypes.byref(mi))
    return ok, (tuple(getattr(mi.rcMonitor, f) for f in ("left", "top", "right", "bottom")),
                tuple(getattr(mi.rcWork, f) for f in ("left", "top", "right", "bottom")), mi.dwFlags)


def test_a_fresh_desktop_has_one_primary_monitor(u32):
    result, [(hmon, hdc, rect, lparam)] = enumerate_monitors(u32)
    assert (result, hdc, rect, lparam) == (1, None, (0, 0, 1920, 1080), 77)
    assert info(u32, hmon) == (1, ((0, 0, 1920, 1080), (0, 0, 1920, 1040), 1))
    assert (u32.GetSystemMetrics(0), u32.GetSystemMetrics(1), u32.GetSystemMetrics(80)) == (1920, 1080, 1)


def test_monitors_come_in_the_order_set_with_their_areas_and_flags(desktop, u32):
    handles = desktop.set_monitors([
        {"rect": (-1280, 0, 0, 1024), "work": (-1280, 0, 0, 984)},
        {"rect": (0, 0, 2560, 1440), "primary": True},
    ])
    result, seen = enumerate_monitors(u32)
    assert [s[0] for s in seen] == handles and [s[2] for s in seen] == [(-1280, 0, 0, 1024), (0, 0, 2560, 1440)]
    assert info(u32, handles[0]) == (1, ((-1280, 0, 0, 1024), (-1280, 0, 0, 984), 0))
    assert info(u32, handles[1])[1][2] == 1
    virtual = [u32.GetSystemMetrics(i) for i in (76, 77, 78, 79)]
    assert virtual == [-1280, 0, 3840, 1440] and u32.GetSystemMetrics(0) == 2560


def test_enumeration_clips_and_stops_when_the_callback_says_so(desktop, u32):
    desktop.set_monitors([{"rect": (0, 0, 100, 100)}, {"rect": (100, 0, 200, 100)}])
    clip = ctypes.wintypes.RECT(50, 10, 150, 20)
    assert [s[2] for s in enumerate_monitors(u32, ctypes.byref(clip))[1]] == [(50, 10, 100, 20), (100, 10, 150, 20)]
    assert enumerate_monitors(u32, stop_after=1)[0] == 0 and len(enumerate_monitors(u32, stop_after=1)[1]) == 1


@pytest.mark.parametrize("hmon, size, ok", [(None, 40, 0), (0x10001, 39, 0), (0x10001, 40, 1), (0x5555, 40, 0)])
def test_get_monitor_info_checks_its_arguments(u32, hmon, size, ok):
    assert info(u32, hmon, size)[0] == ok


class MONITORINFOEXW(ctypes.Structure):
    _fields_ = [("info", MONITORINFO), ("szDevice", ctypes.c_wchar * 32)]


def test_the_extended_record_names_each_display_device(desktop, u32):
    first, second = desktop.set_monitors([
        {"rect": (0, 0, 1920, 1080), "work": (0, 0, 1920, 1040), "primary": True},
        {"rect": (1920, 0, 3200, 1024), "work": (1920, 0, 3200, 1024), "primary": False}])
    for hmon, name in ((first, "\\\\.\\DISPLAY1"), (second, "\\\\.\\DISPLAY2")):
        mi = MONITORINFOEXW()
        mi.info.cbSize = ctypes.sizeof(mi)
        assert u32.GetMonitorInfoW(hmon, ctypes.byref(mi)) == 1
        assert (mi.szDevice, mi.info.rcMonitor.left, mi.info.dwFlags) == (name, 0 if hmon == first else 1920,
                                                                         int(hmon == first))


def test_no_monitor_means_no_screen(desktop, u32):
    desktop.set_monitors([])
    assert enumerate_monitors(u32) == (1, [])
    assert (u32.GetSystemMetrics(0), u32.GetSystemMetrics(1)) == (0, 0)


def test_a_monitor_can_refuse_its_information(desktop, u32):
    [h] = desktop.set_monitors([{"rect": (0, 0, 800, 600), "info": False}])
    assert info(u32, h)[0] == 0


@pytest.mark.parametrize("monitor, call, expected", [
    ({"dpi": 144}, lambda f, h: f(h, 0), (0, 144, 144)),
    ({"dpi": 0}, lambda f, h: f(h, 0), (0, 0, 0)),
    ({"dpi_status": E_INVALIDARG}, lambda f, h: f(h, 0), (E_INVALIDARG, 7, 7)),
    ({}, lambda f, h: f(h + 1, 0), (E_INVALIDARG, 7, 7)),
    ({}, lambda f, h: f(h, 3), (E_INVALIDARG, 7, 7)),
])
def test_effective_dpi_per_monitor(desktop, monitor, call, expected):
    [h] = desktop.set_monitors([{"rect": (0, 0, 10, 10), **monitor}])
    fn = ctypes.WinDLL("shcore").GetDpiForMonitor
    fn.argtypes = [V, ctypes.c_int, V, V]
    x, y = U32(7), U32(7)
    assert (call(lambda hm, t: fn(hm, t, ctypes.byref(x), ctypes.byref(y)), h), x.value, y.value) == expected


def test_hidden_monitor_dpi_is_missing(desktop):
    desktop.hide_export("shcore", "GetDpiForMonitor")
    with pytest.raises(AttributeError):
        ctypes.windll.shcore.GetDpiForMonitor


def test_system_dpi_and_desktop_colour(desktop, u32):
    assert u32.GetDpiForSystem() == 96 and u32.GetSysColor(1) == 0
    desktop.set_system_dpi(120)
    desktop.set_desktop_color(0x1F, 0x29, 0x37)
    assert u32.GetDpiForSystem() == 120 and u32.GetSysColor(1) == 0x37291F


@pytest.mark.parametrize("path, size, expected", [("", 260, ""), ("C:\\w\\a.jpg", 260, "C:\\w\\a.jpg"),
                                                   ("C:\\w\\a.jpg", 5, "C:\\w")])
def test_wallpaper_path_fits_the_buffer(desktop, u32, path, size, expected):
    desktop.set_wallpaper(path)
    buf = ctypes.create_unicode_buffer("?" * 299, 300)
    assert u32.SystemParametersInfoW(115, size, buf, 0) == 1 and buf.value == expected


@pytest.mark.parametrize("dpi, height", [(96, -12), (144, -18), (120, -15), (192, -24)])
def test_icon_title_font_scales_to_the_dpi_asked_for(desktop, u32, dpi, height):
    lf = LOGFONTW()
    assert u32.SystemParametersInfoForDpi(31, ctypes.sizeof(lf), ctypes.byref(lf), 0, dpi) == 1
    assert (lf.lfHeight, lf.lfWeight, lf.lfFaceName) == (height, 400, "Segoe UI")


def test_icon_title_font_as_set_and_through_the_system_dpi(desktop, u32):
    desktop.set_icon_title_font("Tahoma", -11, 700)
    desktop.set_system_dpi(192)
    lf = LOGFONTW()
    assert u32.SystemParametersInfoW(31, ctypes.sizeof(lf), ctypes.byref(lf), 0) == 1
    assert (lf.lfHeight, lf.lfWeight, lf.lfFaceName) == (-22, 700, "Tahoma")
    assert u32.SystemParametersInfoForDpi(31, 92 if WCHAR == 4 else 60, ctypes.byref(lf), 0, 96) == 0  # wrong size
    assert u32.SystemParametersInfoForDpi(115, 260, ctypes.byref(lf), 0, 96) == 0  # not an action it answers
