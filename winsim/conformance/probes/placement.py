"""Showing and placing windows: ShowWindow's messages, minimise and restore, SetWindowPos,
SetParent, a popup window under a non-desktop parent, coordinates, cursor and DPI."""
import ctypes
from ctypes import wintypes

from probe import (stale, TRACE_POS, TRACE_SHOW, TRACE_SIZEMOVE, WS_CHILD, WS_EX_TOPMOST, WS_POPUP, WS_VISIBLE,
                   desktop, fresh, last_error, make, nm, order_text, rect_text, report, set_last_error,
                   trace_start, trace_stop, user32)

TRACE_PLACE = TRACE_SHOW | TRACE_POS | TRACE_SIZEMOVE
SW_HIDE, SW_SHOWNORMAL, SW_MINIMIZE, SW_SHOWNOACTIVATE, SW_SHOW, SW_SHOWNA, SW_RESTORE = 0, 1, 6, 4, 5, 8, 9
HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST = 0, 1, -1, -2
SWP_NOSIZE, SWP_NOMOVE, SWP_NOZORDER, SWP_NOACTIVATE = 0x1, 0x2, 0x4, 0x10
WM_SYSCOMMAND, SC_MINIMIZE = 0x112, 0xF020
GWL_EXSTYLE = -20
PLAIN = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE

SHOWS = [
    ("SW_SHOWNA, hidden", SW_SHOWNA, False),
    ("SW_SHOW, hidden", SW_SHOW, False),
    ("SW_SHOWNOACTIVATE, hidden", SW_SHOWNOACTIVATE, False),
    ("SW_SHOW, visible", SW_SHOW, True),
    ("SW_SHOWNA, visible", SW_SHOWNA, True),
    ("SW_HIDE, hidden", SW_HIDE, False),
]


def topmost(h):
    return int(bool(user32.GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_TOPMOST))


def run():
    for name, cmd, visible in SHOWS:
        fresh()
        a = make("a", None, WS_POPUP | (WS_VISIBLE if visible else 0), 0, 10, 10, 100, 80)
        make("b", None, WS_POPUP | WS_VISIBLE, 0, 50, 50, 100, 80)
        trace_start(TRACE_PLACE)
        was = user32.ShowWindow(a, cmd)
        seen = trace_stop()
        report("ShowWindow", name, f"{was}, messages {seen}, order {order_text()}")

    fresh()
    owner = make("a", None, WS_POPUP | WS_VISIBLE, 0, 10, 10, 100, 80)
    make("p", owner, WS_POPUP | WS_VISIBLE, 0, 20, 20, 50, 50)
    trace_start(TRACE_PLACE)
    shown = user32.ShowWindow(owner, SW_SHOWNA)
    messages = trace_stop()
    report("ShowWindow", "SW_SHOWNA, visible, below the popup it owns", f"{shown}, messages {messages}, "
           f"order {order_text()}")
    trace_start(TRACE_PLACE)
    user32.SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, PLAIN)
    messages = trace_stop()
    report("SetWindowPos", "HWND_TOP, below the popup it owns", f"messages {messages}, order {order_text()}")

    fresh()
    make("c", None, WS_POPUP | WS_VISIBLE, 0, 0, 0, 10, 10)
    a = make("a", None, WS_POPUP, 0, 10, 10, 100, 80)
    b = make("b", None, WS_POPUP, 0, 50, 50, 100, 80)
    user32.ShowWindow(a, SW_SHOW)
    user32.ShowWindow(b, SW_SHOW)
    trace_start(TRACE_PLACE)
    was = user32.ShowWindow(a, SW_HIDE)
    report("ShowWindow", "SW_HIDE, not the active window", f"{was}, messages {trace_stop()}")
    trace_start(TRACE_PLACE)
    was = user32.ShowWindow(b, SW_HIDE)
    report("ShowWindow", "SW_HIDE, the active window", f"{was}, messages {trace_stop()}")

    fresh()
    a = make("a", None, WS_POPUP | WS_VISIBLE, 0, 10, 20, 100, 80)
    trace_start(TRACE_PLACE)
    was = user32.ShowWindow(a, SW_MINIMIZE)
    seen = trace_stop()
    report("ShowWindow", "SW_MINIMIZE", f"{was}, messages {seen}, iconic {user32.IsIconic(a)}, rect {rect_text(a)}")
    trace_start(TRACE_PLACE)
    was = user32.ShowWindow(a, SW_RESTORE)
    seen = trace_stop()
    report("ShowWindow", "SW_RESTORE of a minimised window",
           f"{was}, messages {seen}, iconic {user32.IsIconic(a)}, rect {rect_text(a)}")
    trace_start(TRACE_PLACE)
    user32.DefWindowProcW(a, WM_SYSCOMMAND, SC_MINIMIZE, 0)
    seen = trace_stop()
    report("DefWindowProcW", "WM_SYSCOMMAND SC_MINIMIZE",
           f"messages {seen}, iconic {user32.IsIconic(a)}, rect {rect_text(a)}")
    set_last_error(0)
    report("ShowWindow", "invalid window", f"{user32.ShowWindow(stale(), SW_SHOW)}, error {last_error()}")
    was = user32.ShowWindowAsync(a, SW_RESTORE)
    report("ShowWindowAsync", "own window", f"{was}, iconic {user32.IsIconic(a)}, rect {rect_text(a)}")

    fresh()
    host = make("host", None, WS_POPUP | WS_VISIBLE, 0, 0, 0, 800, 600)
    make("view", host, WS_CHILD | WS_VISIBLE, 0, 0, 0, 800, 600)
    fence = make("fence", None, WS_POPUP, 0, 100, 100, 200, 150)
    trace_start(TRACE_PLACE)
    previous = user32.SetParent(fence, host)
    seen = trace_stop()
    report("SetParent", "a hidden popup under a host", f"{nm(previous)}, messages {seen}, order {order_text(host)}")
    trace_start(TRACE_PLACE)
    was = user32.ShowWindow(fence, SW_SHOWNA)
    seen = trace_stop()
    report("ShowWindow", "SW_SHOWNA, popup under a host", f"{was}, messages {seen}, order {order_text(host)}")
    user32.SetWindowPos(fence, HWND_BOTTOM, 0, 0, 0, 0, PLAIN)
    trace_start(TRACE_PLACE)
    was = user32.ShowWindow(fence, SW_SHOWNA)
    seen = trace_stop()
    report("ShowWindow", "SW_SHOWNA, visible popup under a host",
           f"{was}, messages {seen}, order {order_text(host)}")
    trace_start(TRACE_PLACE)
    was = user32.ShowWindow(fence, SW_MINIMIZE)
    seen = trace_stop()
    report("ShowWindow", "SW_MINIMIZE, popup under a host", f"{was}, messages {seen}, rect {rect_text(fence)}")
    user32.ShowWindow(fence, SW_RESTORE)
    report("GetWindowRect", "popup under a host, restored", rect_text(fence))
    report("GetParent", "popup under a host", nm(user32.GetParent(fence)))

    fresh()
    host = make("host", None, WS_POPUP | WS_VISIBLE, 0, 100, 50, 800, 600)
    view = make("view", host, WS_CHILD | WS_VISIBLE, 0, 0, 0, 800, 600)
    shown = make("shown", None, WS_POPUP, 0, 20, 30, 200, 150)
    user32.ShowWindow(shown, SW_SHOW)  # shown and active
    trace_start(TRACE_PLACE)
    previous = user32.SetParent(shown, host)
    seen = trace_stop()
    report("SetParent", "a visible popup under a host", f"{nm(previous)}, messages {seen}, order {order_text(host)}, "
           f"rect {rect_text(shown)}, visible {user32.IsWindowVisible(shown)}")
    trace_start(TRACE_PLACE)
    previous = user32.SetParent(shown, None)
    seen = trace_stop()
    report("SetParent", "back to the desktop", f"{nm(previous)}, messages {seen}, rect {rect_text(shown)}")
    set_last_error(0)
    previous = user32.SetParent(stale(), host)
    report("SetParent", "invalid window", f"{nm(previous)}, error {last_error()}")
    set_last_error(0)
    previous = user32.SetParent(host, view)
    report("SetParent", "under its own child", f"{nm(previous)}, error {last_error()}")

    fresh()
    top = make("top", None, WS_POPUP | WS_VISIBLE, 0, 100, 50, 400, 300)
    c1 = make("c1", top, WS_CHILD | WS_VISIBLE, 0, 10, 10, 50, 50)
    c2 = make("c2", top, WS_CHILD | WS_VISIBLE, 0, 20, 20, 50, 50)
    trace_start(TRACE_PLACE)
    done = user32.SetWindowPos(c2, HWND_TOP, 30, 40, 60, 70, SWP_NOACTIVATE)
    seen = trace_stop()
    report("SetWindowPos", "move, size and raise a child",
           f"{done}, messages {seen}, order {order_text(top)}, rect {rect_text(c2)}")
    trace_start(TRACE_PLACE)
    done = user32.SetWindowPos(c2, None, 30, 40, 60, 70, SWP_NOZORDER | SWP_NOACTIVATE)
    report("SetWindowPos", "to where it already is", f"{done}, messages {trace_stop()}")
    trace_start(TRACE_PLACE)
    done = user32.SetWindowPos(c2, HWND_BOTTOM, 0, 0, 0, 0, PLAIN)
    seen = trace_stop()
    report("SetWindowPos", "a child to the bottom", f"{done}, messages {seen}, order {order_text(top)}")
    done = user32.SetWindowPos(c2, c1, 0, 0, 0, 0, PLAIN)
    report("SetWindowPos", "a child after its sibling", f"{done}, order {order_text(top)}")
    t2 = make("t2", None, WS_POPUP | WS_VISIBLE, 0, 0, 0, 10, 10)
    user32.SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0, PLAIN)
    user32.SetWindowPos(t2, HWND_TOP, 0, 0, 0, 0, PLAIN)
    report("SetWindowPos", "HWND_TOPMOST stays above HWND_TOP", f"order {order_text()}, topmost {topmost(top)}")
    user32.SetWindowPos(top, HWND_NOTOPMOST, 0, 0, 0, 0, PLAIN)
    report("SetWindowPos", "HWND_NOTOPMOST", f"topmost {topmost(top)}")
    set_last_error(0)
    report("SetWindowPos", "invalid window",
           f"{user32.SetWindowPos(stale(), None, 0, 0, 0, 0, SWP_NOZORDER)}, error {last_error()}")
    set_last_error(0)
    report("GetWindowRect", "invalid window", f"{user32.GetWindowRect(stale(), ctypes.byref(wintypes.RECT()))}, error {last_error()}")
    report("GetWindowRect", "a child, in screen coordinates", rect_text(c1))

    pt = wintypes.POINT(150, 100)
    done = user32.ScreenToClient(c1, ctypes.byref(pt))
    report("ScreenToClient", "a child's client area", f"{done}, {pt.x},{pt.y}")
    pt = wintypes.POINT(5, 5)
    done = user32.ScreenToClient(top, ctypes.byref(pt))
    report("ScreenToClient", "left of and above the window", f"{done}, {pt.x},{pt.y}")
    set_last_error(0)
    done = user32.ScreenToClient(stale(), ctypes.byref(pt))
    report("ScreenToClient", "invalid window", f"{done}, error {last_error()}")
    desktop.set_cursor_pos(321, 123)  # SetCursorPos
    cursor = wintypes.POINT(0, 0)
    done = user32.GetCursorPos(ctypes.byref(cursor))
    report("GetCursorPos", "after the cursor moved", f"{done}, {cursor.x},{cursor.y}")
    report("GetDpiForWindow", "a window, an invalid window",
           f"{user32.GetDpiForWindow(c1)} {user32.GetDpiForWindow(stale())}")
