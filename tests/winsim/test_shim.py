# The Windows face winsim gives ctypes: wintypes widths, binding libraries by name, HRESULT,
# the last error and WinError.
import ctypes
import sys
import threading
from ctypes import wintypes

import pytest

import winsim


@pytest.mark.parametrize("name, size", [
    ("POINT", 8), ("RECT", 16), ("MSG", 48), ("SIZE", 8),
    ("BOOL", 4), ("DWORD", 4), ("LONG", 4), ("ULONG", 4), ("UINT", 4), ("COLORREF", 4),
    ("WORD", 2), ("HWND", 8), ("HANDLE", 8), ("WPARAM", 8), ("LPARAM", 8),
])
def test_wintypes_have_windows_widths(name, size):
    assert ctypes.sizeof(getattr(wintypes, name)) == size


def test_wintypes_replaced_everywhere_and_host_longs_restored():
    import ctypes.wintypes as imported
    assert imported is sys.modules["ctypes.wintypes"] is ctypes.wintypes is wintypes
    assert ctypes.sizeof(ctypes.c_long) == 8 and ctypes.sizeof(ctypes.c_ulong) == 8
    assert wintypes.MSG.pt.offset == 36


def test_install_twice_keeps_the_same_objects():
    before = ctypes.wintypes, ctypes.windll, ctypes.HRESULT
    winsim.install()
    assert (ctypes.wintypes, ctypes.windll, ctypes.HRESULT) == before


@pytest.mark.parametrize("name", ["user32", "USER32", "user32.dll", "Shell32.DLL", "gdi32"])
def test_windll_binds_winsim_library_by_windows_name(name):
    lib = ctypes.WinDLL(name, use_last_error=True)
    assert lib._winsim_library == name.lower().removesuffix(".dll")


@pytest.mark.parametrize("name", ["kernel33", "user32.so", "libwinsim", "user"])
def test_unknown_library_is_not_found(name):
    with pytest.raises(FileNotFoundError) as info:
        ctypes.WinDLL(name)
    assert info.value.winerror == 126


@pytest.mark.parametrize("library, function", [
    ("shell32", "FindWindowW"),
    ("user32", "DragFinish"),
    ("gdi32", "SetWindowPos"),
    ("user32", "FindWindowA"),
    ("user32", "winsim_reset"),  # the core is a dependency of user32.so, but no Win32 export
])
def test_function_of_another_library_is_missing(library, function):
    lib = ctypes.WinDLL(library)
    with pytest.raises(AttributeError, match=f"function '{function}' not found"):
        getattr(lib, function)


def test_function_objects_are_cached_per_library_object():
    user32 = ctypes.windll.user32
    assert ctypes.windll.user32 is user32
    assert user32.FindWindowW is user32.FindWindowW


def _hresult_echo(value):
    proto = ctypes.WINFUNCTYPE(ctypes.HRESULT, ctypes.c_int32)
    keep = proto(lambda v: v)
    return keep(value)


@pytest.mark.parametrize("value", [0, 1, 0x7FFFFFFF])
def test_hresult_success_values_come_back_as_int(value):
    assert _hresult_echo(value) == value


@pytest.mark.parametrize("value", [-2147467259, -2147024809, -1])
def test_hresult_failure_raises_oserror_with_winerror(value):
    with pytest.raises(OSError) as info:
        _hresult_echo(value)
    assert info.value.winerror == value


def test_hresult_is_a_four_byte_simple_type():
    assert ctypes.HRESULT.__bases__ == (ctypes._SimpleCData,)
    assert ctypes.sizeof(ctypes.HRESULT) == 4


def test_last_error_is_per_thread_and_set_returns_previous():
    assert ctypes.set_last_error(1400) == 0
    assert ctypes.set_last_error(5) == 1400
    seen = []
    t = threading.Thread(target=lambda: seen.append(ctypes.get_last_error()))
    t.start()
    t.join()
    assert seen == [0]
    assert ctypes.get_last_error() == 5


def test_reset_clears_last_error_of_other_threads(desktop):
    ready, go, seen = threading.Event(), threading.Event(), []

    def worker():
        ctypes.set_last_error(87)
        ready.set()
        go.wait()
        seen.append(ctypes.get_last_error())

    t = threading.Thread(target=worker)
    t.start()
    ready.wait()
    desktop.reset()
    go.set()
    t.join()
    assert seen == [0]


@pytest.mark.parametrize("code, cls", [
    (2, FileNotFoundError), (5, PermissionError), (1400, OSError), (87, OSError),
])
def test_winerror_carries_code_and_windows_class(code, cls):
    err = ctypes.WinError(code)
    assert type(err) is cls
    assert err.winerror == code
    assert err.strerror == ctypes.FormatError(code)


def test_winerror_without_code_reads_last_error():
    ctypes.set_last_error(1400)
    err = ctypes.WinError()
    assert err.winerror == 1400 and err.strerror == "Invalid window handle."
