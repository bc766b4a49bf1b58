# FenceNative's window queries, show and hide, and the desktop extended style, on winsim's desktop.
import enum

import pytest

from model.zeviz_model.paddock import FenceNative
from support import assert_argument_error, native_entries

WS_EX_APPWINDOW, WS_EX_TOOLWINDOW, WS_EX_NOACTIVATE = 0x40000, 0x80, 0x08000000


class Untestable:
    """A handle whose truth test raises."""

    def __bool__(self):
        raise RuntimeError("no truth")


@pytest.fixture
def windows(desktop):
    top = desktop.create_window("FenceClass", "Fence A", rect=(10, 20, 310, 220), visible=True)
    hidden = desktop.create_window("FenceClass", "Fence B", rect=(0, 0, 50, 50))
    small = desktop.create_window("FenceClass", "Fence C", rect=(0, 0, 50, 50), visible=True,
                                  minimized=True)
    child = desktop.create_window("Child", "", parent=top, rect=(5, 5, 25, 15), visible=True)
    gone = desktop.create_window("Gone", "")
    desktop.destroy_window(gone)
    return {"top": top, "hidden": hidden, "small": small, "child": child, "gone": gone}


@pytest.mark.parametrize("query, window, expected", [
    ("is_window", "top", True), ("is_window", "child", True), ("is_window", "gone", False),
    ("is_visible", "top", True), ("is_visible", "hidden", False), ("is_visible", "child", True),
    ("is_minimized", "small", True), ("is_minimized", "top", False), ("is_minimized", "gone", False),
])
def test_window_truth_tests(fence, windows, query, window, expected):
    assert getattr(fence, query)(windows[window]) is expected


@pytest.mark.parametrize("query", ["is_window", "is_visible", "is_minimized"])
@pytest.mark.parametrize("hwnd", [0, None, 1.5, Untestable()])
def test_window_truth_tests_on_non_windows_are_false(fence, desktop, query, hwnd):
    desktop.clear_calls()
    assert getattr(fence, query)(hwnd) is False
    assert desktop.calls() == []


def test_find_hwnd(fence, windows, desktop):
    assert fence.find_hwnd("Fence B") == windows["hidden"]
    assert fence.find_hwnd(title="Fence A") == windows["top"]
    assert fence.find_hwnd("nobody has this title") == 0
    desktop.clear_calls()
    assert fence.find_hwnd(5) == 0  # not a text: refused before the call
    assert desktop.calls() == []


def test_get_parent(fence, windows, desktop):
    assert fence.get_parent(windows["child"]) == windows["top"]
    assert fence.get_parent(windows["top"]) == desktop.desktop_window
    assert fence.get_parent(windows["gone"]) == 0
    assert fence.get_parent(None) == 0


def test_get_rect(fence, windows, desktop):
    assert fence.get_rect(windows["top"]) == (10, 20, 300, 200)
    assert fence.get_rect(windows["child"]) == (15, 25, 20, 10)  # screen coordinates
    assert fence.get_rect(windows["gone"]) is None
    desktop.clear_calls()
    assert fence.get_rect(0) is None and fence.get_rect(None) is None
    assert desktop.calls() == []


def test_get_cursor_pos(fence, desktop):
    desktop.set_cursor_pos(640, -5)
    assert fence.get_cursor_pos() == (640, -5)
    desktop.set_input_desktop(False)  # a locked screen: the system refuses
    assert fence.get_cursor_pos() is None


def test_get_dpi(fence, windows, desktop):
    desktop.set_window_dpi(windows["top"], 120)
    assert fence.get_dpi(windows["top"]) == 120
    for hwnd in (0, None, windows["gone"], Untestable(), 1.5):
        assert fence.get_dpi(hwnd) == 96
    assert FenceNative.get_dpi(None, windows["top"]) == 96  # `self` is not checked


class Dpi(enum.IntEnum):
    HIGH = 144


@pytest.mark.parametrize("answer, expected", [(True, 1), (Dpi.HIGH, 144), (120.7, 120)],
                         ids=["True", "an IntEnum", "a float"])
def test_get_dpi_gives_a_plain_int_of_the_answer(fence, windows, answer, expected):
    fence._get_dpi = lambda hwnd: answer
    result = fence.get_dpi(windows["top"])
    assert type(result) is int and result == expected


def test_get_dpi_without_the_system_query(desktop, windows):
    desktop.hide_export("user32", "GetDpiForWindow")
    fence = FenceNative()
    desktop.set_window_dpi(windows["top"], 144)
    assert fence.get_dpi(windows["top"]) == 96


def test_set_desktop_exstyle(fence, desktop):
    hwnd = desktop.create_window("FenceClass", "", exstyle=WS_EX_APPWINDOW | 0x8)
    assert fence.set_desktop_exstyle(hwnd) is True
    assert desktop.window(hwnd).exstyle == 0x8 | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW
    desktop.clear_calls()
    assert fence.set_desktop_exstyle(0) is False and desktop.calls() == []


def test_set_desktop_exstyle_reports_handing_over_not_success(fence, windows):
    assert fence.set_desktop_exstyle(windows["gone"]) is True


@pytest.mark.parametrize("method, command", [("show_no_activate", 8), ("restore_no_activate", 4)])
def test_show_lets_the_zorder_change_only_while_the_system_acts(fence, desktop, zorder_proc, method, command):
    hwnd = desktop.create_window("FenceClass", "", rect=(0, 0, 40, 40), proc=zorder_proc)
    desktop.clear_calls()
    assert getattr(fence, method)(hwnd) is False  # it was hidden before
    assert ("ShowWindow", (hwnd, command)) in desktop.calls()
    assert zorder_proc.seen and all(zorder_proc.seen)
    assert hwnd not in fence._allow_zorder
    assert desktop.window(hwnd).visible
    assert getattr(fence, method)(hwnd) is True  # now it was visible


@pytest.mark.parametrize("method", ["show_no_activate", "restore_no_activate"])
def test_show_forgets_the_handle_when_the_call_fails(fence, method):
    assert getattr(fence, method)(1.5) is False
    assert fence._allow_zorder == set()


def test_hide(fence, windows, desktop):
    assert fence.hide(windows["top"]) is True
    assert not desktop.window(windows["top"]).visible
    assert fence.hide(windows["top"]) is False
    assert fence.hide(windows["gone"]) is False
    assert fence._allow_zorder == set()


@pytest.mark.parametrize("method", ["get_rect", "set_desktop_exstyle", "show_no_activate", "hide",
                                    "restore_no_activate"])
def test_a_handle_whose_truth_test_raises_leaves_the_unguarded_check(fence, method):
    with pytest.raises(RuntimeError, match="no truth") as info:
        getattr(fence, method)(Untestable())
    assert [name for _, name in native_entries(info.value)] == [
        f"model.zeviz_model.paddock.FenceNative.{method}"]


@pytest.mark.parametrize("call, message", [
    (lambda f: f.get_cursor_pos(1), "get_cursor_pos() takes exactly 1 positional argument (2 given)"),
    (lambda f: FenceNative.get_cursor_pos(), "get_cursor_pos() takes exactly 1 positional argument (0 given)"),
    (lambda f: f.find_hwnd(), "find_hwnd() takes exactly 2 positional arguments (1 given)"),
    (lambda f: f.find_hwnd("x", title="y"), "find_hwnd() got multiple values for keyword argument 'title'"),
    (lambda f: f.find_hwnd(name="x"), "find_hwnd() got an unexpected keyword argument 'name'"),
    (lambda f: f.get_dpi(5, hwnd=5), "get_dpi() got multiple values for keyword argument 'hwnd'"),
])
def test_argument_errors(fence, call, message):
    assert_argument_error(lambda: call(fence), message)
