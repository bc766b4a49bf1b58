"""Window data and procedures: GetWindowLong(Ptr)W / SetWindowLong(Ptr)W, CallWindowProcW,
DefWindowProcW."""
import ctypes

import winsim
from probe import (hexa, PROBE_PROC, TRACE_POS, TRACE_STYLE, WS_CHILD, WS_EX_TOPMOST, WS_POPUP, WS_VISIBLE, desktop,
                   fresh, last_error, make, nm, order_text, report, set_last_error, stale, styles_text,
                   trace_start, trace_stop, user32)

GWL_EXSTYLE, GWL_STYLE, GWLP_WNDPROC, GWLP_HWNDPARENT, GWLP_ID, GWLP_USERDATA = -20, -16, -4, -8, -12, -21
WS_EX_TOOLWINDOW = 0x80
WM_USER, WM_NCHITTEST, WM_DROPFILES, WM_CLOSE, WM_SYSCOMMAND, SC_CLOSE = 0x400, 0x84, 0x233, 0x10, 0x112, 0xF060
PLAIN = 0x13
calls = [0]


def _counting(h, m, wp, lp):
    if m == WM_USER:
        calls[0] += 1
        return 42
    return user32.DefWindowProcW(h, m, wp, lp)


COUNTING_PROC = winsim.WNDPROC(_counting)
ADDRESSES = {ctypes.cast(PROBE_PROC, ctypes.c_void_p).value: "probe proc",
             ctypes.cast(COUNTING_PROC, ctypes.c_void_p).value: "counting proc"}


def proc_name(p):
    return ADDRESSES.get(p, "other") if p else "null"


def lparam(x, y):
    return (y << 16) | x


def run():
    fresh()
    owner = make("owner", None, WS_POPUP | WS_VISIBLE, 0, 0, 0, 100, 100)
    popup = make("popup", owner, WS_POPUP, 0, 0, 0, 50, 50)
    child = make("child", owner, WS_CHILD | WS_VISIBLE, 0, 0, 0, 50, 50)
    report("GetWindowLongPtrW", "GWL_STYLE of a popup and a child",
           f"{hexa(user32.GetWindowLongPtrW(popup, GWL_STYLE))} {hexa(user32.GetWindowLongPtrW(child, GWL_STYLE))}")
    report("GetWindowLongPtrW", "GWLP_HWNDPARENT of a popup and a child",
           f"{nm(user32.GetWindowLongPtrW(popup, GWLP_HWNDPARENT))} {nm(user32.GetWindowLongPtrW(child, GWLP_HWNDPARENT))}")
    report("GetWindowLongPtrW", "GWLP_WNDPROC", proc_name(user32.GetWindowLongPtrW(popup, GWLP_WNDPROC)))
    report("GetWindowLongPtrW", "GWLP_ID and GWLP_USERDATA of a new child",
           f"{user32.GetWindowLongPtrW(child, GWLP_ID)} {user32.GetWindowLongPtrW(child, GWLP_USERDATA)}")
    set_last_error(0)
    v = user32.GetWindowLongPtrW(popup, 12345)
    report("GetWindowLongPtrW", "unknown index", f"{v}, error {last_error()}")
    set_last_error(0)
    v = user32.GetWindowLongPtrW(stale(), GWL_STYLE)
    report("GetWindowLongPtrW", "invalid window", f"{v}, error {last_error()}")

    set_last_error(1234)
    v = user32.SetWindowLongPtrW(popup, GWLP_USERDATA, 77)
    report("SetWindowLongPtrW", "GWLP_USERDATA from 0 leaves the last error", f"{v}, error {last_error()}")
    v = user32.SetWindowLongPtrW(popup, GWLP_USERDATA, -5)
    report("SetWindowLongPtrW", "GWLP_USERDATA returns the previous value",
           f"{v}, now {user32.GetWindowLongPtrW(popup, GWLP_USERDATA)}")
    set_last_error(0)
    v = user32.SetWindowLongPtrW(popup, 12345, 1)
    report("SetWindowLongPtrW", "unknown index", f"{v}, error {last_error()}")
    set_last_error(0)
    v = user32.SetWindowLongPtrW(stale(), GWLP_USERDATA, 1)
    report("SetWindowLongPtrW", "invalid window", f"{v}, error {last_error()}")
    trace_start(TRACE_STYLE | TRACE_POS)
    v = user32.SetWindowLongPtrW(popup, GWL_STYLE, WS_POPUP | 0x00800000)
    report("SetWindowLongPtrW", "GWL_STYLE",
           f"{hexa(v)}, messages {trace_stop()}, now {hexa(user32.GetWindowLongPtrW(popup, GWL_STYLE))}")
    report("SetWindowLongPtrW", "GWL_STYLE, the styles the messages carry", styles_text())
    trace_start(TRACE_STYLE | TRACE_POS)
    v = user32.SetWindowLongPtrW(popup, GWL_EXSTYLE, WS_EX_TOOLWINDOW)
    report("SetWindowLongPtrW", "GWL_EXSTYLE",
           f"{hexa(v)}, messages {trace_stop()}, now {hexa(user32.GetWindowLongPtrW(popup, GWL_EXSTYLE))}")

    fresh()
    a = make("a", None, WS_POPUP | WS_VISIBLE, 0, 0, 0, 10, 10)
    b = make("b", None, WS_POPUP | WS_VISIBLE, 0, 0, 0, 10, 10)
    user32.SetWindowLongPtrW(a, GWL_EXSTYLE, WS_EX_TOPMOST)
    user32.SetWindowPos(b, 0, 0, 0, 0, 0, PLAIN)
    report("SetWindowLongPtrW", "GWL_EXSTYLE with WS_EX_TOPMOST",
           f"topmost {int(bool(user32.GetWindowLongPtrW(a, GWL_EXSTYLE) & WS_EX_TOPMOST))}, order {order_text()}")
    report("SetWindowLongPtrW", "GWL_EXSTYLE with WS_EX_TOPMOST, the styles the messages carry", styles_text())
    user32.SetWindowPos(a, -1, 0, 0, 0, 0, PLAIN)
    user32.SetWindowLongPtrW(a, GWL_EXSTYLE, 0)
    report("SetWindowLongPtrW", "GWL_EXSTYLE without WS_EX_TOPMOST on a topmost window",
           f"topmost {int(bool(user32.GetWindowLongPtrW(a, GWL_EXSTYLE) & WS_EX_TOPMOST))}")
    report("SetWindowLongPtrW", "GWL_EXSTYLE without WS_EX_TOPMOST on a topmost window, the styles the messages "
           "carry", styles_text())

    set_last_error(0)
    v = user32.GetWindowLongW(a, GWLP_WNDPROC)
    report("GetWindowLongW", "GWLP_WNDPROC on x64", f"{v}, error {last_error()}")
    set_last_error(0)
    v = user32.SetWindowLongW(a, GWLP_WNDPROC, 0)
    report("SetWindowLongW", "GWLP_WNDPROC on x64", f"{v}, error {last_error()}")
    v = user32.SetWindowLongW(a, GWLP_USERDATA, -9)
    report("SetWindowLongW", "GWLP_USERDATA", f"{v}, now {user32.GetWindowLongW(a, GWLP_USERDATA)}")
    report("GetWindowLongW", "GWL_STYLE", f"{hexa(user32.GetWindowLongW(a, GWL_STYLE) & 0xFFFFFFFF)}")

    previous = user32.SetWindowLongPtrW(a, GWLP_WNDPROC, ctypes.cast(COUNTING_PROC, ctypes.c_void_p).value)
    report("SetWindowLongPtrW", "GWLP_WNDPROC returns the previous procedure",
           f"{proc_name(previous)}, now {proc_name(user32.GetWindowLongPtrW(a, GWLP_WNDPROC))}")
    r = user32.CallWindowProcW(user32.GetWindowLongPtrW(a, GWLP_WNDPROC), a, WM_USER, 0, 0)
    report("CallWindowProcW", "the current procedure", f"{r}, calls {calls[0]}")
    r = user32.CallWindowProcW(previous, a, WM_NCHITTEST, 0, lparam(5, 5))
    report("CallWindowProcW", "the previous procedure with WM_NCHITTEST", str(r))

    report("DefWindowProcW", "WM_NCHITTEST inside", str(user32.DefWindowProcW(a, WM_NCHITTEST, 0, lparam(5, 5))))
    report("DefWindowProcW", "WM_DROPFILES", str(user32.DefWindowProcW(a, WM_DROPFILES, 0, 0)))
    report("DefWindowProcW", "WM_USER", str(user32.DefWindowProcW(a, WM_USER, 1, 2)))
    c = make("c", None, WS_POPUP, 0, 0, 0, 10, 10)
    closed = user32.DefWindowProcW(c, WM_CLOSE, 0, 0)
    report("DefWindowProcW", "WM_CLOSE destroys the window", f"{closed}, window {user32.IsWindow(c)}")
    c = make("c2", None, WS_POPUP, 0, 0, 0, 10, 10)
    closed = user32.DefWindowProcW(c, WM_SYSCOMMAND, SC_CLOSE, 0)
    report("DefWindowProcW", "WM_SYSCOMMAND SC_CLOSE", f"{closed}, window {user32.IsWindow(c)}")
