# FenceNative's constructor on the stand-in system: bound libraries, records, prototypes, the
# declared system functions and the starting state.
import ctypes
from ctypes import wintypes

import pytest

from model.zeviz_model.paddock import FenceNative
from support import native_entries, replacing

P = ctypes.POINTER
ADDRESS, SIGNED, UNSIGNED = ctypes.c_void_p, ctypes.c_ssize_t, ctypes.c_size_t
W = wintypes

# library, function, result, arguments; `...` marks a result left undeclared.
DECLARATIONS = [
    ("user32", "FindWindowW", W.HWND, [W.LPCWSTR, W.LPCWSTR]),
    ("user32", "FindWindowExW", W.HWND, [W.HWND, W.HWND, W.LPCWSTR, W.LPCWSTR]),
    ("user32", "SetWindowPos", W.BOOL, [W.HWND, W.HWND] + [ctypes.c_int] * 4 + [W.UINT]),
    ("user32", "GetWindowRect", W.BOOL, [W.HWND, P(W.RECT)]),
    ("user32", "ShowWindow", W.BOOL, [W.HWND, ctypes.c_int]),
    ("user32", "ShowWindowAsync", W.BOOL, [W.HWND, ctypes.c_int]),
    ("user32", "IsWindowVisible", W.BOOL, [W.HWND]),
    ("user32", "GetCursorPos", W.BOOL, [P(W.POINT)]),
    ("user32", "IsIconic", W.BOOL, [W.HWND]),
    ("user32", "IsWindow", W.BOOL, [W.HWND]),
    ("user32", "SetParent", W.HWND, [W.HWND, W.HWND]),
    ("user32", "GetParent", W.HWND, [W.HWND]),
    ("user32", "GetAncestor", W.HWND, [W.HWND, W.UINT]),
    ("user32", "ScreenToClient", W.BOOL, [W.HWND, P(W.POINT)]),
    ("user32", "EnumWindows", W.BOOL, ["ENUMPROC", W.LPARAM]),
    ("user32", "EnumChildWindows", W.BOOL, [W.HWND, "ENUMPROC", W.LPARAM]),
    ("user32", "GetWindow", W.HWND, [W.HWND, W.UINT]),
    ("user32", "AttachThreadInput", W.BOOL, [W.DWORD, W.DWORD, W.BOOL]),
    ("user32", "GetWindowThreadProcessId", W.DWORD, [W.HWND, ADDRESS]),
    ("user32", "SetWindowsHookExW", W.HANDLE, [ctypes.c_int, "HOOKPROC", W.HINSTANCE, W.DWORD]),
    ("user32", "UnhookWindowsHookEx", W.BOOL, [W.HANDLE]),
    ("user32", "CallNextHookEx", SIGNED, [W.HANDLE, ctypes.c_int, W.WPARAM, W.LPARAM]),
    ("user32", "WindowFromPoint", W.HWND, [W.POINT]),
    ("user32", "GetMessageW", ctypes.c_int, [P(W.MSG), W.HWND, W.UINT, W.UINT]),
    ("user32", "TranslateMessage", ..., [P(W.MSG)]),
    ("user32", "DispatchMessageW", ..., [P(W.MSG)]),
    ("user32", "SetTimer", UNSIGNED, [W.HWND, UNSIGNED, W.UINT, ADDRESS]),
    ("user32", "CallWindowProcW", SIGNED, [ADDRESS, W.HWND, W.UINT, W.WPARAM, W.LPARAM]),
    ("user32", "DefWindowProcW", SIGNED, [W.HWND, W.UINT, W.WPARAM, W.LPARAM]),
    ("user32", "SetWindowRgn", ctypes.c_int, [W.HWND, W.HRGN, W.BOOL]),
    ("user32", "GetDpiForWindow", W.UINT, [W.HWND]),
    ("user32", "GetWindowLongPtrW", SIGNED, [W.HWND, ctypes.c_int]),
    ("user32", "SetWindowLongPtrW", SIGNED, [W.HWND, ctypes.c_int, SIGNED]),
    ("shell32", "DragAcceptFiles", None, [W.HWND, W.BOOL]),
    ("shell32", "DragQueryFileW", W.UINT, [W.HANDLE, W.UINT, W.LPWSTR, W.UINT]),
    ("shell32", "DragFinish", None, [W.HANDLE]),
    ("gdi32", "CreateRoundRectRgn", W.HRGN, [ctypes.c_int] * 6),
]


@pytest.fixture
def fence():
    return FenceNative()


@pytest.mark.parametrize("library, name, result, arguments", DECLARATIONS,
                         ids=[row[1] for row in DECLARATIONS])
def test_every_system_function_is_declared(fence, library, name, result, arguments):
    function = getattr(getattr(fence, library), name)
    expected = [getattr(fence, a) if isinstance(a, str) else a for a in arguments]
    assert list(function.argtypes) == expected
    assert function.restype is (ctypes.c_int if result is ... else result)


def test_the_libraries_are_bound_with_last_error_capture(fence):
    for name in ("user32", "shell32", "gdi32"):
        library = getattr(fence, name)
        assert isinstance(library, ctypes.WinDLL) and library._name == name
        assert library._FuncPtr._flags_ & ctypes._FUNCFLAG_USE_LASTERROR


def test_the_records_have_the_platforms_layout_and_are_made_per_instance(fence):
    other = FenceNative()
    for name, size, last in (("WINDOWPOS", 40, ("flags", 32)), ("MSLLHOOKSTRUCT", 32, ("dwExtraInfo", 24))):
        record = getattr(fence, name)
        assert record is not getattr(other, name)
        assert issubclass(record, ctypes.Structure) and ctypes.sizeof(record) == size
        assert getattr(record, last[0]).offset == last[1]
        assert record.__qualname__ == f"FenceNative.__init__.<locals>.{name}"
        assert record.__module__ == "model.zeviz_model.paddock"
    assert [f[0] for f in fence.WINDOWPOS._fields_] == ["hwnd", "hwndInsertAfter", "x", "y", "cx", "cy", "flags"]
    assert [f[0] for f in fence.MSLLHOOKSTRUCT._fields_] == ["pt", "mouseData", "flags", "time", "dwExtraInfo"]
    assert fence.MSLLHOOKSTRUCT.mouseData.offset == 8


def test_the_prototypes(fence):
    assert fence.LRESULT is fence.LONG_PTR is ctypes.c_ssize_t
    for name, result, arguments in (
            ("WNDPROC", ctypes.c_ssize_t, [W.HWND, W.UINT, W.WPARAM, W.LPARAM]),
            ("ENUMPROC", W.BOOL, [W.HWND, W.LPARAM]),
            ("HOOKPROC", ctypes.c_ssize_t, [ctypes.c_int, W.WPARAM, W.LPARAM])):
        prototype = getattr(fence, name)
        assert prototype._restype_ is result and list(prototype._argtypes_) == arguments
    called = []
    thunk = fence.ENUMPROC(lambda h, lparam: called.append((h, lparam)) or 1)
    assert thunk(None, 5) == 1 and called == [(None, 5)]


def test_the_starting_state(fence):
    assert list(vars(fence)) == [
        "user32", "shell32", "gdi32", "LRESULT", "LONG_PTR", "WNDPROC", "ENUMPROC", "HOOKPROC",
        "WINDOWPOS", "MSLLHOOKSTRUCT", "_get_dpi", "_get_long", "_set_long", "_input_attached",
        "_parented", "_allow_zorder", "_subclassed", "_hwnd_fence", "_graveyard", "_refused_thunks", "_drop_cb",
        "_wheel_cb", "_click_cb", "_wheel_started", "_wheel_hook", "_wheel_proc",
        "hook_installed_at"]
    assert (fence._input_attached, fence._parented, fence._subclassed, fence._hwnd_fence) == ({}, {}, {}, {})
    assert fence._allow_zorder == set() and fence._graveyard == [] and fence._refused_thunks == {}
    assert (fence._drop_cb, fence._wheel_cb, fence._click_cb) == (None, None, None)
    assert fence._wheel_started is False and (fence._wheel_hook, fence._wheel_proc) == (None, None)
    assert type(fence.hook_installed_at) is float and fence.hook_installed_at == 0.0
    assert fence._get_dpi is fence.user32.GetDpiForWindow
    assert fence._get_long is fence.user32.GetWindowLongPtrW
    assert fence._set_long is fence.user32.SetWindowLongPtrW


def test_construction_makes_no_system_call(desktop):
    desktop.clear_calls()
    FenceNative()
    assert desktop.calls() == []


def test_declaring_again_changes_nothing(fence):
    before = {name: (getattr(fence.user32, name).restype, getattr(fence.user32, name).argtypes)
              for lib, name, _, _ in DECLARATIONS if lib == "user32"}
    get_long = fence._get_long
    assert fence._define_protos() is None
    after = {name: (getattr(fence.user32, name).restype, getattr(fence.user32, name).argtypes)
             for name in before}
    assert after == before and fence._get_long is get_long


def test_a_system_without_the_per_window_dpi_query(desktop):
    desktop.hide_export("user32", "GetDpiForWindow")
    assert FenceNative()._get_dpi is None


def test_a_system_without_the_pointer_sized_window_longs(desktop):
    desktop.hide_export("user32", "GetWindowLongPtrW")
    desktop.hide_export("user32", "SetWindowLongPtrW")
    fence = FenceNative()
    assert fence._get_long is fence.user32.GetWindowLongW
    assert fence._set_long is fence.user32.SetWindowLongW
    assert fence._get_long.restype is ctypes.c_ssize_t
    assert list(fence._set_long.argtypes) == [W.HWND, ctypes.c_int, ctypes.c_ssize_t]


@pytest.mark.parametrize("library, name", [("user32", "ShowWindowAsync"), ("user32", "GetParent"),
                                           ("shell32", "DragFinish"), ("gdi32", "CreateRoundRectRgn")])
def test_a_system_lacking_a_declared_function_makes_no_instance(desktop, library, name):
    desktop.hide_export(library, name)
    with pytest.raises(AttributeError) as info:
        FenceNative()
    assert name in str(info.value)
    assert [entry for _, entry in native_entries(info.value)] == [
        "model.zeviz_model.paddock.FenceNative.__init__",
        "model.zeviz_model.paddock.FenceNative._define_protos"]


def test_a_system_lacking_every_window_long_makes_no_instance(desktop):
    for name in ("GetWindowLongPtrW", "GetWindowLongW"):
        desktop.hide_export("user32", name)
    with pytest.raises(AttributeError, match="GetWindowLongW"):
        FenceNative()


def test_a_library_that_cannot_be_bound(monkeypatch):
    import model.zeviz_model.paddock as paddock

    def missing(name, use_last_error=False):
        raise OSError(126, f"{name} not found")

    monkeypatch.setitem(vars(paddock), "ctypes", replacing(ctypes, WinDLL=missing))
    with pytest.raises(OSError) as info:
        FenceNative()
    assert native_entries(info.value) == [("model/zeviz_model/paddock",
                                           "model.zeviz_model.paddock.FenceNative.__init__")]
