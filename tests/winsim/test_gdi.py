# Icons, bitmaps and device contexts: what GetIconInfo hands out, GetObjectW and GetDIBits read,
# and every release counted, so that a leak or a second release shows.
import ctypes
from ctypes import wintypes

import pytest

VP = ctypes.c_void_p


class ICONINFO(ctypes.Structure):
    _fields_ = [("fIcon", wintypes.BOOL), ("xHotspot", wintypes.DWORD), ("yHotspot", wintypes.DWORD),
                ("hbmMask", VP), ("hbmColor", VP)]


class BITMAP(ctypes.Structure):
    _fields_ = [("bmType", ctypes.c_int32), ("bmWidth", ctypes.c_int32), ("bmHeight", ctypes.c_int32),
                ("bmWidthBytes", ctypes.c_int32), ("bmPlanes", ctypes.c_uint16), ("bmBitsPixel", ctypes.c_uint16),
                ("bmBits", VP)]


class BITMAPINFOHEADER(ctypes.Structure):
    _fields_ = [("biSize", ctypes.c_uint32), ("biWidth", ctypes.c_int32), ("biHeight", ctypes.c_int32),
                ("biPlanes", ctypes.c_uint16), ("biBitCount", ctypes.c_uint16), ("biCompression", ctypes.c_uint32),
                ("rest", ctypes.c_uint32 * 5)]


def lib(name, protos):
    library = ctypes.WinDLL(name)
    for fn, (restype, argtypes) in protos.items():
        getattr(library, fn).restype, getattr(library, fn).argtypes = restype, argtypes
    return library


USER32_PROTOS = {"GetIconInfo": (wintypes.BOOL, [VP, ctypes.POINTER(ICONINFO)]),
                 "DestroyIcon": (wintypes.BOOL, [VP]), "GetDC": (VP, [VP]), "ReleaseDC": (ctypes.c_int, [VP, VP])}
GDI32_PROTOS = {"CreateCompatibleDC": (VP, [VP]), "DeleteDC": (wintypes.BOOL, [VP]),
                "DeleteObject": (wintypes.BOOL, [VP]), "GetObjectW": (ctypes.c_int, [VP, ctypes.c_int, VP]),
                "GetDIBits": (ctypes.c_int, [VP, VP, wintypes.UINT, wintypes.UINT, VP, VP, wintypes.UINT])}
USER32 = GDI32 = None


@pytest.fixture(autouse=True)
def libraries():
    """Libraries bound afresh for each test, so that no other test's declarations reach them."""
    global USER32, GDI32
    USER32, GDI32 = lib("user32", USER32_PROTOS), lib("gdi32", GDI32_PROTOS)


PIXELS = bytes(range(2 * 3 * 4))  # 2 wide, 3 high
MASK = bytes([1, 0, 0, 1, 1, 1])


def icon_info(icon):
    ii = ICONINFO()
    assert USER32.GetIconInfo(icon, ctypes.byref(ii))
    return ii


def read(bitmap, width, height, start=0, lines=None, dib_height=None):
    dc = GDI32.CreateCompatibleDC(None)
    header = BITMAPINFOHEADER(40, width, -height if dib_height is None else dib_height, 1, 32, 0)
    buf = (ctypes.c_ubyte * (width * height * 4))()
    got = GDI32.GetDIBits(dc, bitmap, start, height if lines is None else lines, buf, ctypes.byref(header), 0)
    assert GDI32.DeleteDC(dc)
    return got, bytes(buf)


def rows(data, width):
    return [data[i:i + width * 4] for i in range(0, len(data), width * 4)]


def test_a_colour_icon_hands_out_two_new_bitmaps(desktop):
    icon = desktop.make_icon(2, 3, PIXELS, MASK)
    ii = icon_info(icon)
    assert (ii.fIcon, ii.xHotspot, ii.yHotspot) == (1, 1, 1)
    assert sorted(desktop.gdi_objects()["bitmaps"]) == sorted([ii.hbmMask, ii.hbmColor])
    ii2 = icon_info(icon)
    assert {ii2.hbmMask, ii2.hbmColor}.isdisjoint({ii.hbmMask, ii.hbmColor})
    for bitmap in (ii.hbmMask, ii.hbmColor, ii2.hbmMask, ii2.hbmColor):
        assert GDI32.DeleteObject(bitmap)
    assert USER32.DestroyIcon(icon)
    assert desktop.gdi_objects() == {"icons": [], "bitmaps": [], "dcs": []}


@pytest.mark.parametrize("bgra, mask, colour, mask_size", [
    (PIXELS, MASK, (2, 3, 32), (2, 3, 1)),
    (PIXELS, None, (2, 3, 32), None),
    (None, MASK + MASK, None, (2, 6, 1)),  # monochrome: AND rows above XOR rows
], ids=["colour", "no-mask", "monochrome"])
def test_bitmap_sizes(desktop, bgra, mask, colour, mask_size):
    ii = icon_info(desktop.make_icon(2, 3, bgra, mask))
    for handle, expected in ((ii.hbmColor, colour), (ii.hbmMask, mask_size)):
        if expected is None:
            assert handle is None
            continue
        bm = BITMAP()
        assert GDI32.GetObjectW(handle, ctypes.sizeof(bm), ctypes.byref(bm)) == 32
        assert (bm.bmWidth, bm.bmHeight, bm.bmBitsPixel, bm.bmPlanes, bm.bmBits) == expected + (1, None)
        assert bm.bmWidthBytes == (8 if expected[2] == 32 else 2)
        assert GDI32.GetObjectW(handle, 0, None) == 32
        assert GDI32.GetObjectW(handle, 31, ctypes.byref(bm)) == 0
        GDI32.DeleteObject(handle)


def test_get_dib_bits_reads_top_down_and_bottom_up(desktop):
    ii = icon_info(desktop.make_icon(2, 3, PIXELS, MASK))
    got, data = read(ii.hbmColor, 2, 3)
    assert (got, data) == (3, PIXELS)  # alpha kept
    got, data = read(ii.hbmColor, 2, 3, dib_height=3)
    assert got == 3 and rows(data, 2) == rows(PIXELS, 2)[::-1]
    got, data = read(ii.hbmColor, 2, 3, start=1, lines=5)
    assert got == 2 and rows(data, 2)[:2] == rows(PIXELS, 2)[1:]
    got, data = read(ii.hbmMask, 2, 3)
    white, black = b"\xff\xff\xff\x00", b"\x00\x00\x00\x00"
    assert got == 3 and data == b"".join(white if bit else black for bit in MASK)
    for h in (ii.hbmColor, ii.hbmMask):
        GDI32.DeleteObject(h)


@pytest.mark.parametrize("which, expected", [
    # width, height (bottom-up), planes, bit count, compression, image size, the rest zero
    ("hbmColor", (2, 3, 1, 32, 3, 24)),   # 32 bits: BI_BITFIELDS
    ("hbmMask", (2, 3, 1, 1, 0, 12)),     # rows of 2 pixels padded to a DWORD each
])
def test_get_dib_bits_without_bits_and_bit_count_fills_in_the_header(desktop, which, expected):
    ii = icon_info(desktop.make_icon(2, 3, PIXELS, MASK))
    dc = GDI32.CreateCompatibleDC(None)
    header = BITMAPINFOHEADER(40, 99, -99, 7, 0, 9, (ctypes.c_uint32 * 5)(7, 7, 7, 7, 7))
    assert GDI32.GetDIBits(dc, getattr(ii, which), 0, 0, None, ctypes.byref(header), 0) == 3
    assert (header.biWidth, header.biHeight, header.biPlanes, header.biBitCount, header.biCompression,
            header.rest[0]) == expected
    assert list(header.rest[1:]) == [0, 0, 0, 0]
    assert GDI32.GetDIBits(None, getattr(ii, which), 0, 0, None, ctypes.byref(BITMAPINFOHEADER(40)), 0) == 0
    for h in (ii.hbmColor, ii.hbmMask):
        GDI32.DeleteObject(h)
    GDI32.DeleteDC(dc)


@pytest.mark.parametrize("change, unimplemented", [
    (lambda hdr: setattr(hdr, "biSize", 12), None),
    (lambda hdr: setattr(hdr, "biHeight", 0), None),
    (lambda hdr: setattr(hdr, "biBitCount", 24), "GetDIBits(format other than 32-bit BI_RGB)"),
    (lambda hdr: setattr(hdr, "biCompression", 3), "GetDIBits(format other than 32-bit BI_RGB)"),
    (lambda hdr: setattr(hdr, "biWidth", 4), "GetDIBits(width other than the bitmap's)"),
])
def test_get_dib_bits_refuses_what_it_cannot_read(desktop, change, unimplemented):
    ii = icon_info(desktop.make_icon(2, 3, PIXELS, MASK))
    dc = GDI32.CreateCompatibleDC(None)
    header = BITMAPINFOHEADER(40, 2, -3, 1, 32, 0)
    change(header)
    buf = (ctypes.c_ubyte * 96)()
    assert GDI32.GetDIBits(dc, ii.hbmColor, 0, 3, buf, ctypes.byref(header), 0) == 0
    assert desktop.unimplemented() == ([unimplemented] if unimplemented else [])
    desktop.clear_unimplemented()
    assert GDI32.GetDIBits(None, ii.hbmColor, 0, 3, buf, ctypes.byref(BITMAPINFOHEADER(40, 2, -3, 1, 32)), 0) == 0
    assert GDI32.GetDIBits(dc, 12345, 0, 3, buf, ctypes.byref(BITMAPINFOHEADER(40, 2, -3, 1, 32)), 0) == 0
    for h in (ii.hbmColor, ii.hbmMask):
        GDI32.DeleteObject(h)
    GDI32.DeleteDC(dc)


def test_device_contexts(desktop):
    screen = USER32.GetDC(None)
    memory = GDI32.CreateCompatibleDC(screen)
    assert GDI32.CreateCompatibleDC(99) is None
    assert sorted(desktop.gdi_objects()["dcs"]) == sorted([screen, memory])
    assert USER32.ReleaseDC(None, memory) == 0  # not a common context
    assert USER32.ReleaseDC(None, screen) == 1
    assert GDI32.DeleteDC(memory) == 1
    assert USER32.GetDC(0x7777) is None  # no such window
    hwnd = desktop.create_window("W")
    own = USER32.GetDC(hwnd)
    assert USER32.ReleaseDC(None, own) == 0 and USER32.ReleaseDC(hwnd, own) == 1
    assert GDI32.DeleteDC(None) == 0 and USER32.ReleaseDC(None, None) == 0
    assert desktop.gdi_objects()["dcs"] == [] and desktop.faults() == []


@pytest.mark.parametrize("second_release, fault", [
    (lambda h: USER32.DestroyIcon(h["icon"]), "DestroyIcon({icon}): destroyed twice"),
    (lambda h: GDI32.DeleteObject(h["bitmap"]), "DeleteObject({bitmap}): deleted twice"),
    (lambda h: GDI32.DeleteDC(h["memory"]), "DeleteDC({memory}): deleted twice"),
    (lambda h: USER32.ReleaseDC(None, h["screen"]), "ReleaseDC({screen}): released twice"),
    (lambda h: GDI32.DeleteDC(h["screen2"]), "DeleteDC({screen2}): a context from GetDC"),
])
def test_a_second_release_is_a_fault(desktop, second_release, fault):
    handles = {"icon": desktop.make_icon(1, 1, bytes(4), b"\x00")}
    ii = icon_info(handles["icon"])
    handles.update(bitmap=ii.hbmColor, memory=GDI32.CreateCompatibleDC(None), screen=USER32.GetDC(None),
                   screen2=USER32.GetDC(None))
    USER32.DestroyIcon(handles["icon"]), GDI32.DeleteObject(ii.hbmColor), GDI32.DeleteDC(handles["memory"])
    USER32.ReleaseDC(None, handles["screen"])
    assert second_release(handles) == 0
    assert desktop.faults() == [fault.format(**handles)]
    desktop.clear_faults()
    GDI32.DeleteObject(ii.hbmMask), USER32.ReleaseDC(None, handles["screen2"])


def test_unknown_handles_fail_without_a_fault(desktop):
    assert USER32.DestroyIcon(4242) == 0 and ctypes.get_last_error() == 1402
    assert GDI32.DeleteObject(4242) == 0 and GDI32.GetObjectW(4242, 32, None) == 0
    ii = ICONINFO()
    assert USER32.GetIconInfo(4242, ctypes.byref(ii)) == 0 and ctypes.get_last_error() == 1402
    assert desktop.faults() == []


def test_a_reset_forgets_every_object(desktop):
    icon = desktop.make_icon(1, 1, bytes(4), b"\x01")
    icon_info(icon)
    USER32.GetDC(None)
    desktop.reset()
    assert desktop.gdi_objects() == {"icons": [], "bitmaps": [], "dcs": []}
    assert USER32.DestroyIcon(icon) == 0 and desktop.faults() == []


def test_an_injected_failure_hits_the_named_call_once(desktop):
    icon = desktop.make_icon(1, 1, bytes(4), b"\x01")
    desktop.fail_call("GetIconInfo", nth=2)
    ii = ICONINFO()
    assert USER32.GetIconInfo(icon, ctypes.byref(ii)) == 1
    assert USER32.GetIconInfo(icon, ctypes.byref(ICONINFO())) == 0
    assert USER32.GetIconInfo(icon, ctypes.byref(ICONINFO())) == 1
    assert len(desktop.gdi_objects()["bitmaps"]) == 4  # the failed call handed out nothing
    for h in desktop.gdi_objects()["bitmaps"]:
        GDI32.DeleteObject(h)


@pytest.mark.parametrize("args", [(0, 1, bytes(4), None), (1, 1, None, None), (5000, 1, None, b"")])
def test_make_icon_refuses_what_is_not_an_icon(desktop, args):
    with pytest.raises(ValueError):
        desktop.make_icon(*args)
