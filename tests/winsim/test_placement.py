# user32's placement: SetWindowPos and ShowWindow with the messages they send, z-order, screen and
# client coordinates, the cursor, DPI and window regions.
import ctypes
from ctypes import wintypes

import pytest

from winapi import WINDOWPOS

WS_CHILD, WS_POPUP, WS_EX_TOPMOST = 0x40000000, 0x80000000, 0x8
SWP_NOSIZE, SWP_NOMOVE, SWP_NOZORDER, SWP_NOREDRAW, SWP_NOACTIVATE = 0x1, 0x2, 0x4, 0x8, 0x10
SWP_FRAMECHANGED, SWP_SHOWWINDOW, SWP_HIDEWINDOW, SWP_NOOWNERZORDER = 0x20, 0x40, 0x80, 0x200
SWP_ASYNCWINDOWPOS = 0x4000
HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST = 0, 1, -1, -2
WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED = 0x18, 0x46, 0x47
SW_HIDE, SW_SHOWNORMAL, SW_SHOWNOACTIVATE, SW_SHOW, SW_MINIMIZE, SW_SHOWNA, SW_RESTORE = 0, 1, 4, 5, 6, 8, 9
QUIET = SWP_NOZORDER | SWP_NOACTIVATE


def rect_of(user32, h):
    r = wintypes.RECT()
    assert user32.GetWindowRect(h, ctypes.byref(r))
    return (r.left, r.top, r.right, r.bottom)


@pytest.fixture
def stack(desktop):
    """Three visible top-level windows, z-order [c, b, a], and a topmost one above them."""
    a = desktop.create_window("A", "a", rect=(0, 0, 100, 100), visible=True)
    b = desktop.create_window("B", "b", rect=(0, 0, 100, 100), visible=True)
    c = desktop.create_window("C", "c", rect=(0, 0, 100, 100), visible=True)
    top = desktop.create_window("T", "t", rect=(0, 0, 10, 10), exstyle=WS_EX_TOPMOST, visible=True)
    assert desktop.z_order() == [top, c, b, a]
    return a, b, c, top


@pytest.mark.parametrize("flags, expect", [
    (QUIET, (10, 20, 310, 220)),
    (QUIET | SWP_NOMOVE, (100, 100, 400, 300)),
    (QUIET | SWP_NOSIZE, (10, 20, 410, 320)),
    (QUIET | SWP_NOMOVE | SWP_NOSIZE, (100, 100, 500, 400)),
    (QUIET | SWP_ASYNCWINDOWPOS, (10, 20, 310, 220)),
])
def test_set_window_pos_honours_move_and_size_flags(user32, desktop, flags, expect):
    h = desktop.create_window("W", "", rect=(100, 100, 500, 400))
    assert user32.SetWindowPos(h, None, 10, 20, 300, 200, flags) == 1
    assert rect_of(user32, h) == expect


def test_child_positions_are_parent_client_rects_are_screen(user32, desktop):
    parent = desktop.create_window("P", "", rect=(200, 100, 800, 600))
    child = desktop.create_window("C", "", parent=parent, style=WS_CHILD, rect=(5, 5, 10, 10))
    user32.SetWindowPos(child, None, 30, 40, 50, 60, QUIET)
    assert rect_of(user32, child) == (230, 140, 280, 200)
    user32.SetWindowPos(parent, None, 0, 0, 0, 0, QUIET | SWP_NOSIZE)
    assert rect_of(user32, child) == (30, 40, 80, 100)  # children move with their parent
    pt = wintypes.POINT(10, 20)
    assert user32.ScreenToClient(child, ctypes.byref(pt)) == 1
    assert (pt.x, pt.y) == (-20, -20)


def test_procedure_edits_to_windowpos_take_effect(user32, desktop, recorder):
    rec = recorder(keep={WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED})

    def changing(wp, lp):
        pos = WINDOWPOS.from_address(lp)
        pos.x, pos.cx = 77, 33
        pos.flags |= SWP_NOMOVE  # and then the move is off again, y included
        pos.flags &= ~SWP_NOACTIVATE  # ignored: the caller's choice stands

    rec.on[WM_WINDOWPOSCHANGING] = changing
    h = desktop.create_window("W", "", rect=(1, 2, 11, 12), proc=rec.proc, visible=True)
    assert user32.SetWindowPos(h, None, 50, 60, 200, 100, QUIET) == 1
    assert rect_of(user32, h) == (1, 2, 34, 102)
    assert desktop.active_window() == 0
    changed = rec.messages[-1]
    assert changed[0] == WM_WINDOWPOSCHANGED
    assert changed[2][1:5] == (1, 2, 33, 100)
    assert changed[2][5] & SWP_NOACTIVATE and changed[2][5] & SWP_NOMOVE


def test_procedure_sees_callers_request_first(user32, desktop, recorder):
    rec = recorder(keep={WM_WINDOWPOSCHANGING})
    h = desktop.create_window("W", "", proc=rec.proc)
    user32.SetWindowPos(h, HWND_BOTTOM, 5, 6, 7, 8, SWP_NOACTIVATE)
    assert rec.messages == [(WM_WINDOWPOSCHANGING, 0, (HWND_BOTTOM, 5, 6, 7, 8, SWP_NOACTIVATE))]


@pytest.mark.parametrize("after, flags, expect", [
    ("top", SWP_NOACTIVATE, ["top", "a", "c", "b"]),       # top of its band, below topmost
    ("bottom", SWP_NOACTIVATE, ["top", "c", "b", "a"]),
    ("b", SWP_NOACTIVATE, ["top", "c", "b", "a"]),
    ("c", SWP_NOACTIVATE, ["top", "c", "a", "b"]),
    ("topmost", SWP_NOACTIVATE, ["a", "top", "c", "b"]),
    ("bottom", SWP_NOACTIVATE | SWP_NOZORDER, ["top", "c", "b", "a"]),
    ("top", SWP_NOZORDER, ["top", "a", "c", "b"]),          # activation raises it anyway
])
def test_set_window_pos_insert_after(user32, desktop, stack, after, flags, expect):
    a, b, c, top = stack
    names = {"a": a, "b": b, "c": c, "top": top, "bottom": HWND_BOTTOM, "topmost": HWND_TOPMOST}
    user32.SetWindowPos(a, names[after], 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | flags)
    assert desktop.z_order() == [names[n] for n in expect]


def test_topmost_window_sent_down_leaves_the_band(user32, desktop, stack):
    a, b, c, top = stack
    user32.SetWindowPos(top, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE)
    assert desktop.window(top).exstyle & WS_EX_TOPMOST == 0
    user32.SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE)
    user32.SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE)
    assert desktop.z_order() == [top, c, b, a]
    assert desktop.window(a).exstyle & WS_EX_TOPMOST == 0


def test_activation_without_noactivate(user32, desktop, stack):
    a, b, c, top = stack
    user32.SetWindowPos(a, None, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)
    assert desktop.active_window() == 0 and desktop.z_order()[-1] == a
    user32.SetWindowPos(a, None, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER)
    assert desktop.active_window() == a and desktop.z_order()[1] == a


@pytest.mark.parametrize("flags, popup_follows", [(0, True), (SWP_NOOWNERZORDER, False)])
def test_owned_windows_follow_their_owner_unless_noownerzorder(user32, desktop, flags, popup_follows):
    owner = desktop.create_window("Owner", "")
    popup = desktop.create_window("Popup", "", owner=owner, style=WS_POPUP)
    other = desktop.create_window("Other", "")
    user32.SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | flags)
    assert desktop.z_order() == ([popup, owner, other] if popup_follows else [owner, other, popup])


@pytest.mark.parametrize("raise_it", [
    lambda u, h: u.SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE),
    lambda u, h: u.ShowWindow(h, SW_SHOWNA),
], ids=["SetWindowPos", "SW_SHOWNA"])
def test_raising_an_owner_below_its_popup_changes_its_z_order(user32, desktop, recorder, raise_it):
    # The owner moves to the top and its popup goes back above it: the same list, yet a change.
    rec = recorder(keep={WM_WINDOWPOSCHANGED})
    owner = desktop.create_window("Owner", "", proc=rec.proc, visible=True)
    popup = desktop.create_window("Popup", "", owner=owner, style=WS_POPUP, proc=rec.proc, visible=True)
    raise_it(user32, owner)
    assert desktop.z_order() == [popup, owner]
    assert [(m, record[5] & SWP_NOZORDER) for m, _, record in rec.messages] == [(WM_WINDOWPOSCHANGED, 0)]
    rec.messages.clear()
    raise_it(user32, popup)  # already at the top: nothing changed, nothing is reported
    assert rec.messages == []


def test_insert_after_unknown_window_fails(user32, desktop):
    h = desktop.create_window("W", "")
    assert user32.SetWindowPos(h, 0x7FFF0000, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE) == 0
    assert ctypes.get_last_error() == 1400


SHOW_FLAGS = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE


@pytest.mark.parametrize("cmd, flags", [
    (SW_SHOW, SHOW_FLAGS),
    (SW_SHOWNA, SHOW_FLAGS | SWP_NOACTIVATE),
    (SW_SHOWNOACTIVATE, SHOW_FLAGS | SWP_NOACTIVATE | SWP_NOZORDER),
])
def test_show_window_sends_showwindow_then_windowpos(user32, desktop, recorder, cmd, flags):
    rec = recorder(keep={WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED})
    h = desktop.create_window("W", "", rect=(5, 5, 50, 50), proc=rec.proc)
    assert user32.ShowWindow(h, cmd) == 0  # it was hidden
    assert rec.names() == [WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED]
    assert rec.messages[0][1] == 1
    assert rec.messages[1][2][5] == flags
    assert desktop.window(h).visible
    assert user32.ShowWindow(h, cmd) != 0  # now it was visible


def test_show_window_without_change_sends_nothing(user32, desktop, recorder):
    rec = recorder()
    h = desktop.create_window("W", "", proc=rec.proc, visible=True)
    assert user32.ShowWindow(h, SW_SHOW) != 0
    hidden = desktop.create_window("H", "", proc=rec.proc)
    assert user32.ShowWindow(hidden, SW_HIDE) == 0
    assert rec.messages == []


def test_procedure_can_keep_a_window_hidden(user32, desktop, recorder):
    rec = recorder()

    def changing(wp, lp):
        WINDOWPOS.from_address(lp).flags &= ~SWP_SHOWWINDOW

    rec.on[WM_WINDOWPOSCHANGING] = changing
    h = desktop.create_window("W", "", proc=rec.proc)
    assert user32.ShowWindow(h, SW_SHOW) == 0
    assert not desktop.window(h).visible
    assert user32.IsWindowVisible(h) == 0


def test_hide_then_minimize_and_restore(user32, desktop):
    h = desktop.create_window("W", "", rect=(100, 100, 500, 400), visible=True)
    assert user32.ShowWindow(h, SW_MINIMIZE) != 0
    assert user32.IsIconic(h) == 1
    assert rect_of(user32, h)[:2] == (-32000, -32000)
    assert user32.ShowWindow(h, SW_RESTORE) != 0
    assert user32.IsIconic(h) == 0
    assert rect_of(user32, h) == (100, 100, 500, 400)
    assert user32.ShowWindow(h, SW_HIDE) != 0
    assert user32.ShowWindow(h, SW_HIDE) == 0


def test_show_window_async_reports_start_not_visibility(user32, desktop):
    h = desktop.create_window("W", "", visible=True)
    assert user32.ShowWindowAsync(h, SW_HIDE) == 1
    assert not desktop.window(h).visible
    assert user32.ShowWindowAsync(h, SW_SHOWNA) == 1
    assert desktop.window(h).visible


def test_cursor_position_and_input_desktop(user32, desktop):
    desktop.set_cursor_pos(-15, 700)
    pt = wintypes.POINT()
    assert user32.GetCursorPos(ctypes.byref(pt)) == 1
    assert (pt.x, pt.y) == (-15, 700)
    desktop.set_input_desktop(False)
    assert user32.GetCursorPos(ctypes.byref(pt)) == 0
    assert ctypes.get_last_error() == 5


def test_dpi_for_window_and_a_system_without_it(user32, desktop):
    h = desktop.create_window("W", "")
    assert user32.GetDpiForWindow(h) == 96
    desktop.set_window_dpi(h, 144)
    assert user32.GetDpiForWindow(h) == 144
    desktop.hide_export("user32", "GetDpiForWindow")
    with pytest.raises(AttributeError):
        user32.GetDpiForWindow


def test_window_takes_region_and_frees_the_one_it_replaces(user32, gdi32, desktop, recorder):
    rec = recorder(keep={WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED})
    h = desktop.create_window("W", "", rect=(0, 0, 200, 100), proc=rec.proc)
    first = gdi32.CreateRoundRectRgn(0, 0, 201, 101, 16, 16)
    assert desktop.region(first) == {"handle": first, "kind": "roundrect", "rect": (0, 0, 200, 100),
                                     "ellipse": (16, 16), "owner": 0}
    assert user32.SetWindowRgn(h, first, True) != 0
    assert desktop.window(h).region["owner"] == h
    assert rec.names() == [WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED]
    assert rec.messages[0][2][5] & SWP_FRAMECHANGED
    second = gdi32.CreateRoundRectRgn(0, 0, 50, 50, 4, 4)
    assert user32.SetWindowRgn(h, second, False) != 0
    assert desktop.regions() == [second]
    assert user32.SetWindowRgn(h, None, True) != 0
    assert desktop.window(h).region is None and desktop.regions() == []


def test_region_stays_the_callers_when_set_window_rgn_fails(user32, gdi32, desktop):
    rgn = gdi32.CreateRoundRectRgn(0, 0, 10, 10, 2, 2)
    assert user32.SetWindowRgn(0x7FFF0000, rgn, True) == 0
    assert desktop.region(rgn)["owner"] == 0
    assert gdi32.DeleteObject(rgn) == 1
    assert desktop.regions() == []


def test_region_owned_by_a_window_is_not_the_callers_to_delete(user32, gdi32, desktop):
    h = desktop.create_window("W", "")
    rgn = gdi32.CreateRoundRectRgn(0, 0, 10, 10, 2, 2)
    user32.SetWindowRgn(h, rgn, True)
    assert gdi32.DeleteObject(rgn) == 0
    other = desktop.create_window("W2", "")
    assert user32.SetWindowRgn(other, rgn, True) == 0
    desktop.destroy_window(h)
    assert desktop.regions() == []
