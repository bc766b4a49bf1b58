# Icon handles to RGBA pictures: the pixels of each kind of icon, the alpha rule, and every bitmap
# and device context released exactly once, in order, on every way out.
import ctypes

import pytest
from PIL import Image

from glyphsmith.icons import bgra, gdi_calls, make_icon, solid
from support import assert_argument_error, native_entries

GLYPHSMITH = "model.zeviz_model.glyphsmith.Glyphsmith"
FILE = "model/zeviz_model/glyphsmith"
READ_ALL = ["GetIconInfo", "GetDC", "CreateCompatibleDC", "GetObjectW", "GetDIBits"]
RELEASE_BOTH = ["DeleteObject", "DeleteObject", "DeleteDC", "ReleaseDC"]


def test_real_alpha_is_kept_and_the_mask_never_read(smith, desktop):
    pixels = [(10, 20, 30, 255), (40, 50, 60, 128), (70, 80, 90, 1), (1, 2, 3, 0)]
    h = make_icon(desktop, 2, 2, pixels, mask=[1, 1, 0, 0])  # the mask says otherwise
    img = smith._hicon_to_image(h)
    assert (img.mode, img.size) == ("RGBA", (2, 2)) and list(img.getdata()) == pixels
    assert gdi_calls(desktop) == READ_ALL + RELEASE_BOTH  # one read: the colour bitmap
    assert desktop.gdi_objects()["icons"] == [h] and desktop.gdi_objects()["bitmaps"] == []


def test_no_alpha_takes_the_mask(smith, desktop):
    pixels = [(10, 20, 30, 0), (40, 50, 60, 0), (70, 80, 90, 0), (1, 2, 3, 0)]
    img = smith._hicon_to_image(make_icon(desktop, 2, 2, pixels, mask=[0, 1, 1, 0]))
    assert list(img.getdata()) == [(10, 20, 30, 255), (40, 50, 60, 0), (70, 80, 90, 0), (1, 2, 3, 255)]
    assert gdi_calls(desktop) == READ_ALL + ["GetDIBits"] + RELEASE_BOTH


@pytest.mark.parametrize("grey, alpha", [(0, 255), (100, 255), (127, 255), (128, 0), (200, 0), (255, 0)])
def test_the_mask_threshold(smith, desktop, grey, alpha):
    reads = []
    original = type(smith)._read_dib

    def read_dib(memdc, hbm, w, h):
        buf = original(smith, memdc, hbm, w, h)
        reads.append(hbm)
        if len(reads) == 2:  # the mask: every pixel the same grey
            ctypes.memmove(buf, bgra(solid(w, h, (grey, grey, grey, 0))), len(buf))
        return buf
    smith._read_dib = read_dib
    img = smith._hicon_to_image(make_icon(desktop, 2, 2, solid(2, 2, (9, 8, 7, 0)), mask=[0, 0, 0, 0]))
    assert set(img.getdata()) == {(9, 8, 7, alpha)}


def test_the_fourth_byte_of_the_mask_plays_no_part(smith, desktop):
    original = type(smith)._read_dib
    calls = []

    def read_dib(memdc, hbm, w, h):
        buf = original(smith, memdc, hbm, w, h)
        calls.append(1)
        if len(calls) == 2:
            ctypes.memmove(buf, bgra([(0, 0, 0, 255), (255, 255, 255, 0), (0, 0, 0, 0), (255, 255, 255, 255)]), 16)
        return buf
    smith._read_dib = read_dib
    img = smith._hicon_to_image(make_icon(desktop, 2, 2, solid(2, 2, (5, 5, 5, 0)), mask=[0] * 4))
    assert [a for *_, a in img.getdata()] == [255, 0, 255, 0]


@pytest.mark.parametrize("mask, fail_mask_read", [(None, False), ([1, 1, 1, 1], True)],
                         ids=["no-mask", "mask-unreadable"])
def test_no_alpha_and_no_usable_mask_is_opaque(smith, desktop, mask, fail_mask_read):
    pixels = [(10, 20, 30, 0), (40, 50, 60, 0), (70, 80, 90, 0), (1, 2, 3, 0)]
    h = make_icon(desktop, 2, 2, pixels, mask)
    if fail_mask_read:
        desktop.fail_call("GetDIBits", nth=2)  # the colour read succeeds, the mask read fails
    img = smith._hicon_to_image(h)
    assert list(img.getdata()) == [p[:3] + (255,) for p in pixels]
    deletes = [args for name, args in desktop.calls() if name == "DeleteObject"]
    assert len(deletes) == (2 if mask else 1)
    assert desktop.gdi_objects()["bitmaps"] == [] and desktop.gdi_objects()["dcs"] == []


def test_a_monochrome_icon_gives_none_and_its_mask_is_deleted(smith, desktop):
    h = make_icon(desktop, 4, 4, None, mask=[1] * 16 + [0] * 16)
    assert smith._hicon_to_image(h) is None
    calls = [(n, a) for n, a in desktop.calls() if n != "GetIconInfo"]
    mask = calls[-3][1][0]
    assert [n for n, _ in calls] == ["GetDC", "CreateCompatibleDC", "GetObjectW", "DeleteObject", "DeleteDC",
                                     "ReleaseDC"]
    assert calls[2][1][0] is None  # the missing colour bitmap is asked about, and stays unset
    assert desktop.gdi_objects() == {"icons": [h], "bitmaps": [], "dcs": []} and mask


def test_the_icons_own_size_and_the_top_row_first(smith, desktop):
    pixels = [(x, y, 7, 255) for y in range(48) for x in range(48)]
    img = smith._hicon_to_image(make_icon(desktop, 48, 48, pixels, [0] * 48 * 48))
    assert img.size == (48, 48)
    assert img.getpixel((0, 0)) == (0, 0, 7, 255) and img.getpixel((5, 47)) == (5, 47, 7, 255)
    assert list(img.getdata()) == pixels


def test_a_wide_icon(smith, desktop):
    pixels = [(x, y, 1, 200) for y in range(3) for x in range(5)]
    img = smith._hicon_to_image(make_icon(desktop, 5, 3, pixels, [0] * 15))
    assert img.size == (5, 3) and list(img.getdata()) == pixels


@pytest.mark.parametrize("handle", [0, None, 12345, 2**64 - 1])
def test_an_invalid_handle_gives_none_and_acquires_nothing(smith, desktop, handle):
    assert smith._hicon_to_image(handle) is None
    assert [n for n, _ in desktop.calls()] == ["GetIconInfo"]


def test_a_destroyed_icon_is_invalid(smith, desktop):
    h = make_icon(desktop, 2, 2, solid(2, 2, (1, 1, 1, 255)), [0] * 4)
    ctypes.WinDLL("user32").DestroyIcon(ctypes.c_void_p(h))
    assert smith._hicon_to_image(h) is None


@pytest.mark.parametrize("failing, expected_calls, pictured", [
    ("GetObjectW", READ_ALL[:4] + RELEASE_BOTH, False),
    ("GetDIBits", READ_ALL + RELEASE_BOTH, False),
    ("CreateCompatibleDC", READ_ALL + RELEASE_BOTH, False),  # no context to read with
    ("GetDC", READ_ALL + RELEASE_BOTH, True),  # a memory context of the screen all the same
])
def test_failures_on_the_way(smith, desktop, failing, expected_calls, pictured):
    h = make_icon(desktop, 2, 2, solid(2, 2, (1, 2, 3, 255)), [0] * 4)
    desktop.fail_call(failing)
    img = smith._hicon_to_image(h)
    assert (img is not None) == pictured
    assert gdi_calls(desktop) == expected_calls
    released = [args for name, args in desktop.calls() if name in ("DeleteDC", "ReleaseDC")]
    if failing == "CreateCompatibleDC":
        assert released[0] == (None,)  # DeleteDC(NULL), as the method always calls it
    if failing == "GetDC":
        assert released[1] == (0, None)
    assert desktop.gdi_objects() == {"icons": [h], "bitmaps": [], "dcs": []}


def test_an_error_after_the_colour_read_releases_everything_in_order(smith, glyphsmith, desktop, monkeypatch):
    class Broken:
        @staticmethod
        def frombytes(*args):
            raise MemoryError("no room")
    monkeypatch.setattr(glyphsmith, "Image", Broken)
    h = make_icon(desktop, 2, 2, solid(2, 2, (1, 2, 3, 255)), [0] * 4)
    with pytest.raises(MemoryError, match="no room") as info:
        smith._hicon_to_image(h)
    assert gdi_calls(desktop) == READ_ALL + RELEASE_BOTH
    color, mask = [a[0] for n, a in desktop.calls() if n == "DeleteObject"]
    info_call = [a for n, a in desktop.calls() if n == "GetObjectW"][0]
    assert info_call[0] == color and color != mask
    assert native_entries(info.value) == [(FILE, f"{GLYPHSMITH}._hicon_to_image")]
    assert desktop.gdi_objects() == {"icons": [h], "bitmaps": [], "dcs": []}


class Wrapped:
    """A bound library whose named functions raise; the others are the library's."""

    def __init__(self, library, raising):
        self._library, self._raising = library, raising

    def __getattr__(self, name):
        if name in self._raising:
            error = self._raising[name]

            def fail(*args):
                getattr(self._library, name)(*args)  # the release happens, then the call fails
                raise error
            return fail
        return getattr(self._library, name)


@pytest.mark.parametrize("library, function", [("gdi32", "DeleteObject"), ("gdi32", "DeleteDC"),
                                               ("user32", "ReleaseDC")])
def test_an_error_of_one_release_is_dropped_and_the_rest_still_run(smith, desktop, library, function):
    setattr(smith, library, Wrapped(getattr(smith, library), {function: OSError("release failed")}))
    h = make_icon(desktop, 2, 2, solid(2, 2, (1, 2, 3, 255)), [0] * 4)
    img = smith._hicon_to_image(h)
    assert img is not None and img.size == (2, 2)
    assert gdi_calls(desktop) == READ_ALL + RELEASE_BOTH
    assert desktop.gdi_objects() == {"icons": [h], "bitmaps": [], "dcs": []}


def test_an_interrupt_in_a_release_passes(smith, desktop):
    smith.gdi32 = Wrapped(smith.gdi32, {"DeleteDC": KeyboardInterrupt()})
    h = make_icon(desktop, 2, 2, solid(2, 2, (1, 2, 3, 255)), [0] * 4)
    with pytest.raises(KeyboardInterrupt) as info:
        smith._hicon_to_image(h)
    assert gdi_calls(desktop) == READ_ALL + RELEASE_BOTH[:3]  # the screen context is not reached
    assert native_entries(info.value) == [(FILE, f"{GLYPHSMITH}._hicon_to_image")]
    ctypes.WinDLL("user32").ReleaseDC(None, ctypes.c_void_p(desktop.gdi_objects()["dcs"][0]))


def test_an_icon_holder_is_accepted(smith, desktop):
    from ctypes import wintypes
    h = make_icon(desktop, 2, 2, solid(2, 2, (1, 2, 3, 255)), [0] * 4)
    assert list(smith._hicon_to_image(wintypes.HICON(h)).getdata()) == solid(2, 2, (1, 2, 3, 255))


def test_the_threshold_lambda_is_a_function_of_the_module(smith, glyphsmith, desktop, monkeypatch):
    seen = {}

    class Picture:
        def getchannel(self, band):
            return self

        def getextrema(self):
            return (0, 0)

        def convert(self, mode):
            return self

        def putalpha(self, value):
            pass

        def point(self, fn):
            seen.update(name=fn.__name__, qualname=fn.__qualname__, values=[fn(v) for v in (0, 127, 128, 255)],
                        floats=[fn(127.5), fn(127.0)])
            with pytest.raises(TypeError) as info:
                fn(1, 2)
            seen["error"] = (str(info.value), native_entries(info.value))
            return self

    monkeypatch.setattr(glyphsmith, "Image", type("I", (), {"frombytes": staticmethod(lambda *a: Picture())}))
    smith._hicon_to_image(make_icon(desktop, 2, 2, solid(2, 2, (1, 2, 3, 0)), [0] * 4))
    assert seen["name"] == "<lambda>" and seen["qualname"] == "Glyphsmith._hicon_to_image.<locals>.<lambda>"
    assert seen["values"] == [255, 255, 0, 0] and seen["floats"] == [0, 255]
    assert seen["error"] == ("lambda1() takes exactly 1 positional argument (2 given)",
                             [(FILE, f"{GLYPHSMITH}._hicon_to_image.lambda1")])


class Recording:
    """A gdi32 whose GetDIBits records the header it is given and answers a set line count."""

    def __init__(self, library, lines):
        self._library, self._lines, self.headers = library, lines, []

    def __getattr__(self, name):
        return getattr(self._library, name)

    def GetDIBits(self, memdc, hbm, start, lines, buf, bmi, usage):
        self.headers.append((memdc, hbm, start, lines, ctypes.sizeof(buf), usage))
        if self._lines:
            ctypes.memset(buf, 0x11, 4 * 3)  # one partial row
        return self._lines


@pytest.mark.parametrize("lines", [0, 1, 5])
def test_read_dib_returns_the_buffer_for_any_line_count_but_zero(smith, lines):
    smith.gdi32 = Recording(smith.gdi32, lines)
    buf = smith._read_dib(7, 9, 3, 5)
    assert smith.gdi32.headers == [(7, 9, 0, 5, 3 * 5 * 4, 0)]
    if lines == 0:
        assert buf is None
    else:
        assert isinstance(buf, ctypes.Array) and bytes(buf) == b"\x11" * 12 + bytes(48)


def test_read_dib_fills_the_header(smith, desktop):
    seen = []

    class Library:
        def __init__(self, library):
            self._library = library

        def GetDIBits(self, memdc, hbm, start, lines, buf, bmi, usage):
            seen.append(bytes(ctypes.cast(bmi, ctypes.POINTER(ctypes.c_ubyte * 52)).contents))
            return 0
    smith.gdi32 = Library(smith.gdi32)
    smith.DIB_RGB_COLORS = 5
    assert smith._read_dib(1, 2, 48, 32) is None
    header = smith.BITMAPINFO.from_buffer_copy(seen[0]).bmiHeader
    assert (header.biSize, header.biWidth, header.biHeight, header.biPlanes, header.biBitCount,
            header.biCompression, header.biSizeImage) == (40, 48, -32, 1, 32, 0, 0)
    assert seen[0][40:] == bytes(12)


@pytest.mark.parametrize("call, message", [
    (lambda s: s._read_dib(1, 2, 3), "_read_dib() takes exactly 5 positional arguments (4 given)"),
    (lambda s: s._hicon_to_image(), "_hicon_to_image() takes exactly 2 positional arguments (1 given)"),
])
def test_argument_errors(smith, call, message):
    assert_argument_error(lambda: call(smith), message)


def test_the_picture_is_made_by_pillows_raw_decoder(smith, desktop):
    pixels = [(200, 100, 50, 25), (1, 2, 3, 4)]
    img = smith._hicon_to_image(make_icon(desktop, 2, 1, pixels, [0, 0]))
    expected = Image.frombytes("RGBA", (2, 1), bgra(pixels), "raw", "BGRA", 0, 1)
    assert img.tobytes() == expected.tobytes()
