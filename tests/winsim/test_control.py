# The control API and the export lists: what each library exports, hiding an export, the call
# log, and the failure of a test that reaches behaviour not written yet.
import ctypes
import shutil
from ctypes import wintypes
from pathlib import Path

import pytest

import winsim
from winsim import _native
from support import exported_functions

NATIVE = Path(winsim.__file__).resolve().parents[2] / "native"
RETURNS_VOID = {"DragAcceptFiles", "DragFinish", "CoTaskMemFree"}
# An HRESULT cannot say "failed" with 0, which is S_OK: these answer E_NOTIMPL instead.
RETURNS_HRESULT = {"SHGetImageList"}
E_NOTIMPL = 0x80004001


def export_list(library):
    """{name: status} from native/<library>/exports.txt."""
    entries = {}
    for line in (NATIVE / library / "exports.txt").read_text().splitlines():
        if line.strip() and not line.startswith("#"):
            name, status, *_ = line.split()
            entries[name] = status
    return entries


ALL_EXPORTS = [(lib, name, status) for lib in _native.LIBRARIES for name, status in export_list(lib).items()]


@pytest.mark.skipif(not shutil.which("nm"), reason="needs nm")
@pytest.mark.parametrize("library", _native.LIBRARIES)
def test_library_exports_exactly_its_list(library):
    assert set(exported_functions(winsim.libdir() / f"{library}.so")) == set(export_list(library))


@pytest.mark.parametrize("library, name, status", ALL_EXPORTS)
def test_every_listed_export_binds(library, name, status):
    assert status in {"done", "simplified", "not-written"}
    assert callable(getattr(ctypes.WinDLL(library), name))


@pytest.mark.parametrize("library, name", [(lib, name) for lib in _native.LIBRARIES for name in export_list(lib)])
def test_every_export_names_its_documentation(library, name):
    """winsim's record of the documented behaviour it follows names Microsoft's page for each export."""
    assert f'"{name} function (' in (NATIVE.parent / "DOCUMENTED.md").read_text()


DESKTOP_WINDOW = 0x00010010
NOT_WRITTEN = [(lib, name, (0,) * 7, name) for lib, name, status in ALL_EXPORTS if status == "not-written"] + [
    # written exports with a case that is not
    ("user32", "GetWindow", (DESKTOP_WINDOW, 6), "GetWindow(GW_ENABLEDPOPUP)"),
    ("user32", "SetWindowsHookExW", (2, 1, 0, 0), "SetWindowsHookExW(id=2)"),
    ("user32", "SetTimer", (DESKTOP_WINDOW, 1, 100, 0), "SetTimer(hwnd)"),
]


@pytest.mark.parametrize("library, name, args, listed_as", NOT_WRITTEN)
def test_not_written_behaviour_fails_loudly(desktop, library, name, args, listed_as):
    fn = ctypes.WinDLL(library)[name]
    fn.restype = ctypes.c_ssize_t
    ctypes.set_last_error(0)
    result = fn(*args)
    if name in RETURNS_HRESULT:
        assert result & 0xFFFFFFFF == E_NOTIMPL
    elif name not in RETURNS_VOID:
        assert result == 0
    assert ctypes.get_last_error() == 120
    assert desktop.unimplemented() == [listed_as]
    assert [entry[0] for entry in desktop.calls()] == [name]
    desktop.clear_unimplemented()


def test_hidden_export_is_missing_even_if_looked_up_before(desktop):
    user32 = ctypes.windll.user32
    user32.GetDpiForWindow  # cached on the library object
    other = ctypes.WinDLL("user32")
    desktop.hide_export("user32", "GetDpiForWindow")
    for lib in (user32, other, ctypes.WinDLL("USER32.DLL")):
        with pytest.raises(AttributeError, match="function 'GetDpiForWindow' not found"):
            lib.GetDpiForWindow
    assert callable(user32.FindWindowW)
    desktop.reset()
    assert callable(user32.GetDpiForWindow)


def test_hiding_in_one_library_leaves_the_others(desktop):
    desktop.hide_export("shell32", "FindWindowW")
    assert callable(ctypes.windll.user32.FindWindowW)


def test_unimplemented_call_fails_the_test(pytester):
    pytester.makeconftest("from winsim.testing import desktop, fresh_desktop")
    pytester.makepyfile("""
        import ctypes

        def test_reaches_unwritten():
            ctypes.windll.user32.SetWindowsHookExW(2, 1, None, 0)

        def test_clears_what_it_reached(desktop):
            ctypes.windll.user32.SetWindowsHookExW(2, 1, None, 0)
            desktop.clear_unimplemented()

        def test_does_not_reach():
            pass
    """)
    result = pytester.runpytest_inprocess("-p", "no:cacheprovider")
    result.assert_outcomes(passed=3, errors=1)
    result.stdout.re_match_lines([r".*not written yet: \['SetWindowsHookExW\(id=2\)'\]"])


def test_call_log_keeps_order_and_argument_forms(desktop):
    user32 = ctypes.WinDLL("user32", use_last_error=True)
    user32.FindWindowW.argtypes = [wintypes.LPCWSTR, wintypes.LPCWSTR]
    user32.FindWindowExW.argtypes = [wintypes.HWND, wintypes.HWND, ctypes.c_void_p, wintypes.LPCWSTR]
    user32.SetWindowPos.argtypes = [wintypes.HWND, wintypes.HWND] + [ctypes.c_int] * 4 + [wintypes.UINT]
    user32.WindowFromPoint.argtypes = [wintypes.POINT]
    user32.GetCursorPos.argtypes = [ctypes.POINTER(wintypes.POINT)]
    user32.SetWindowLongPtrW.argtypes = [wintypes.HWND, ctypes.c_int, ctypes.c_ssize_t]
    pt = wintypes.POINT()

    user32.FindWindowW("Progman", None)
    user32.FindWindowW(None, "it's \\ é ☃ 😀")
    user32.FindWindowExW(None, None, 0xC01F, "")  # a class atom is logged as the number
    user32.SetWindowPos(0x1234, -1, -5, 7, 100, 0, 0x4013)
    user32.WindowFromPoint(wintypes.POINT(-3, 9))
    user32.GetCursorPos(None)
    user32.GetCursorPos(ctypes.byref(pt))
    user32.SetWindowLongPtrW(0x1234, -20, -(1 << 40))
    ctypes.windll.shell32.DragQueryFileW(0x99, 0xFFFFFFFF, None, 0)
    user32.FindWindowW("Progman", None)  # a repeat is logged again

    assert desktop.calls() == [
        ("FindWindowW", ("Progman", None)),
        ("FindWindowW", (None, "it's \\ é ☃ 😀")),
        ("FindWindowExW", (0, 0, 0xC01F, "")),
        ("SetWindowPos", (0x1234, -1, -5, 7, 100, 0, 0x4013)),
        ("WindowFromPoint", ((-3, 9),)),
        ("GetCursorPos", (None,)),
        ("GetCursorPos", (ctypes.addressof(pt),)),
        ("SetWindowLongPtrW", (0x1234, -20, -(1 << 40))),
        ("DragQueryFileW", (0x99, 0xFFFFFFFF, None, 0)),
        ("FindWindowW", ("Progman", None)),
    ]
    desktop.clear_calls()
    assert desktop.calls() == []
