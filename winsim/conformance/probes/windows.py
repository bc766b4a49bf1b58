"""Finding and walking windows: the tree's order, FindWindow(Ex)W, enumeration, parents and
ancestors, state queries, and WindowFromPoint's descent."""
import ctypes
import os
import threading
from ctypes import wintypes

from probe import (stale, HWND_MESSAGE, TRACE_HIT, WNDENUMPROC, WS_CHILD, WS_DISABLED, WS_MINIMIZE, WS_POPUP,
                   WS_VISIBLE, desktop, fresh, last_error, make, nm, order_text, probe_atom, report,
                   set_hit_answer, set_last_error, trace_start, trace_stop, user32)

STYLE_CHILD = WS_CHILD | WS_VISIBLE
STYLE_TOP = WS_POPUP | WS_VISIBLE
GW_HWNDFIRST, GW_HWNDLAST, GW_HWNDNEXT, GW_HWNDPREV, GW_OWNER, GW_CHILD = range(6)
GA_PARENT, GA_ROOT, GA_ROOTOWNER = 1, 2, 3
HTTRANSPARENT = -1


def listing(enumerate_with, stop_at=None):
    names = []

    def one(h, lp):
        if nm(h) != "other":
            names.append(nm(h))
        return not (stop_at and (h or 0) & 0xFFFFFFFF == stop_at & 0xFFFFFFFF)

    result = enumerate_with(WNDENUMPROC(one))
    return result, " ".join(names)


def tree():
    top = make("top", None, STYLE_TOP, 0, 0, 0, 400, 300)
    c1 = make("c1", top, STYLE_CHILD, 0, 10, 10, 100, 100)
    c2 = make("c2", top, STYLE_CHILD, 0, 50, 50, 100, 100)
    c3 = make("c3", top, STYLE_CHILD, 0, 300, 200, 50, 50)
    g1 = make("g1", c1, STYLE_CHILD, 0, 5, 5, 20, 20)
    return top, c1, c2, c3, g1


def found(h):
    return f"{nm(h)}, error {last_error()}"


def run():
    fresh()
    top, c1, c2, c3, g1 = tree()
    report("GetWindow", "children in creation order", order_text(top))
    make("p", None, WS_POPUP, 0, 0, 0, 10, 10)
    q = make("q", None, WS_POPUP, 0, 0, 0, 10, 10)
    report("GetWindow", "top-level windows in creation order", order_text(None))
    report("GetWindow", "first, last, next, previous of c2",
           " ".join(nm(user32.GetWindow(c2, cmd)) for cmd in (GW_HWNDFIRST, GW_HWNDLAST, GW_HWNDNEXT, GW_HWNDPREV)))
    report("GetWindow", "owner and child", f"{nm(user32.GetWindow(c1, GW_CHILD))} "
           f"{nm(user32.GetWindow(g1, GW_CHILD))} {nm(user32.GetWindow(top, GW_OWNER))}")
    set_last_error(0)
    report("GetWindow", "invalid window", found(user32.GetWindow(stale(), GW_HWNDNEXT)))
    report("GetDesktopWindow", "is the parent of top-level windows", nm(user32.GetAncestor(top, GA_PARENT)))

    set_last_error(0)
    r, names = listing(lambda cb: user32.EnumChildWindows(top, cb, 0))
    report("EnumChildWindows", "every descendant", f"{r}, {names}")
    r, names = listing(lambda cb: user32.EnumChildWindows(top, cb, 0), stop_at=c1)
    report("EnumChildWindows", "stopped by the callback", f"{r}, {names}")
    set_last_error(0)
    r, names = listing(lambda cb: user32.EnumChildWindows(c3, cb, 0))
    report("EnumChildWindows", "no children", f"{r}, error {last_error()}, {names or '-'}")
    set_last_error(0)
    r, names = listing(lambda cb: user32.EnumChildWindows(stale(), cb, 0))
    report("EnumChildWindows", "invalid window", f"{r}, error {last_error()}")
    r, names = listing(lambda cb: user32.EnumWindows(cb, 0))
    report("EnumWindows", "top-level windows only", f"{r}, {names}")
    r, names = listing(lambda cb: user32.EnumWindows(cb, 0), stop_at=q)
    report("EnumWindows", "stopped by the callback", f"{r}, {names}")

    atom = probe_atom()
    set_last_error(0)
    report("FindWindowExW", "first child of the class", found(user32.FindWindowExW(top, None, atom, None)))
    report("FindWindowExW", "after c1", found(user32.FindWindowExW(top, c1, "probewindow", None)))
    report("FindWindowExW", "by title", found(user32.FindWindowExW(top, None, None, "C3")))
    report("FindWindowExW", "grandchildren are not searched", found(user32.FindWindowExW(top, None, None, "g1")))
    report("FindWindowExW", "after the last", found(user32.FindWindowExW(top, c3, None, None)))
    set_last_error(0)
    report("FindWindowExW", "invalid parent", found(user32.FindWindowExW(stale(), None, None, None)))
    set_last_error(0)
    report("FindWindowExW", "after a window that is not a child", found(user32.FindWindowExW(top, g1, None, None)))
    set_last_error(0)
    report("FindWindowW", "top-level by title", found(user32.FindWindowW(None, "P")))
    report("FindWindowW", "children are not searched", found(user32.FindWindowW(None, "c1")))
    report("FindWindowW", "by class atom", found(user32.FindWindowW(atom, "q")))
    report("FindWindowW", "an empty title matches only an empty title", found(user32.FindWindowW(atom, "")))

    m = make("m", HWND_MESSAGE, 0, 0, 0, 0, 0, 0)
    set_last_error(0)
    report("FindWindowW", "message-only window", found(user32.FindWindowW(None, "m")))
    report("FindWindowExW", "message-only window, both NULL", found(user32.FindWindowExW(None, None, None, "m")))
    report("FindWindowExW", "message-only window, HWND_MESSAGE",
           found(user32.FindWindowExW(HWND_MESSAGE, None, None, "m")))
    report("FindWindowExW", "top-level window, HWND_MESSAGE",
           found(user32.FindWindowExW(HWND_MESSAGE, None, None, "p")))
    report("GetAncestor", "message-only window's parent", nm(user32.GetAncestor(m, GA_PARENT)))

    owned = make("owned", top, WS_POPUP, 0, 0, 0, 10, 10)
    report("GetParent", "child, owned popup, top-level",
           f"{nm(user32.GetParent(c1))} {nm(user32.GetParent(owned))} {nm(user32.GetParent(top))}")
    report("GetAncestor", "GA_PARENT of g1, owned, desktop", f"{nm(user32.GetAncestor(g1, GA_PARENT))} "
           f"{nm(user32.GetAncestor(owned, GA_PARENT))} "
           f"{nm(user32.GetAncestor(user32.GetDesktopWindow(), GA_PARENT))}")
    report("GetAncestor", "GA_ROOT and GA_ROOTOWNER", " ".join(
        nm(user32.GetAncestor(h, flag)) for h, flag in ((g1, GA_ROOT), (owned, GA_ROOT), (g1, GA_ROOTOWNER),
                                                         (owned, GA_ROOTOWNER))))
    message_root = user32.GetAncestor(m, GA_PARENT)
    mc = make("mc", HWND_MESSAGE, WS_CHILD, 0, 0, 0, 0, 0)
    oc = make("oc", owned, WS_CHILD, 0, 0, 0, 5, 5)
    placed = make("placed", None, WS_POPUP, 0, 0, 0, 10, 10)
    user32.SetParent(placed, c3)
    r = user32.GetAncestor(mc, GA_ROOTOWNER)
    report("GetAncestor", "GA_ROOTOWNER of a message-only child, an owned popup's child, a popup under a child",
           f"{'message-root' if r == message_root else nm(r)} {nm(user32.GetAncestor(oc, GA_ROOTOWNER))} "
           f"{nm(user32.GetAncestor(placed, GA_ROOTOWNER))}")
    set_last_error(0)
    report("GetAncestor", "invalid window", found(user32.GetAncestor(stale(), GA_ROOT)))

    pid = wintypes.DWORD(0)
    tid = user32.GetWindowThreadProcessId(c1, ctypes.byref(pid))
    report("GetWindowThreadProcessId", "own window",
           f"{'this thread' if tid == threading.get_native_id() else 'other'} "
           f"{'this process' if pid.value == os.getpid() else 'other'}")
    set_last_error(0)
    pid = wintypes.DWORD(7)
    tid = user32.GetWindowThreadProcessId(stale(), ctypes.byref(pid))
    report("GetWindowThreadProcessId", "invalid window", f"{tid}, error {last_error()}")
    report("GetWindowThreadProcessId", "NULL pid",
           "this thread" if user32.GetWindowThreadProcessId(c1, None) == threading.get_native_id() else "other")

    user32.ShowWindow(c2, 0)
    report("IsWindowVisible", "visible, hidden, under a hidden parent",
           f"{user32.IsWindowVisible(c1)} {user32.IsWindowVisible(c2)} "
           f"{user32.IsWindowVisible(make('h1', c2, STYLE_CHILD, 0, 0, 0, 5, 5))}")
    user32.ShowWindow(c2, 5)
    icon = make("icon", None, WS_POPUP | WS_MINIMIZE, 0, 0, 0, 10, 10)
    report("IsIconic", "minimized style, plain", f"{user32.IsIconic(icon)} {user32.IsIconic(top)}")
    set_last_error(0)
    report("IsWindowVisible", "invalid window", f"{user32.IsWindowVisible(stale())}, error {last_error()}")
    set_last_error(0)
    report("IsIconic", "invalid window", f"{user32.IsIconic(stale())}, error {last_error()}")
    gone = make("gone", None, WS_POPUP, 0, 0, 0, 10, 10)
    desktop.destroy_window(gone)
    set_last_error(0)
    report("IsWindow", "live, destroyed, NULL",
           f"{user32.IsWindow(top)} {user32.IsWindow(gone)} {user32.IsWindow(None)}, error {last_error()}")

    fresh()
    top, c1, c2, c3, g1 = tree()
    for name, x, y in (("the grandchild", 20, 20), ("where c1 and c2 overlap", 60, 60), ("c3", 310, 210),
                       ("the parent alone", 200, 20), ("outside every window", 900, 900)):
        report("WindowFromPoint", name, nm(user32.WindowFromPoint(wintypes.POINT(x, y))))
    user32.SetWindowLongPtrW(c3, -16, STYLE_CHILD | WS_DISABLED)  # EnableWindow(c3, FALSE)
    report("WindowFromPoint", "a disabled child", nm(user32.WindowFromPoint(wintypes.POINT(310, 210))))
    set_hit_answer(c1, HTTRANSPARENT)
    trace_start(TRACE_HIT)
    hit = user32.WindowFromPoint(wintypes.POINT(12, 12))
    report("WindowFromPoint", "a child answering HTTRANSPARENT", f"{nm(hit)}, messages {trace_stop()}")
    trace_start(TRACE_HIT)
    hit = user32.WindowFromPoint(wintypes.POINT(20, 20))
    report("WindowFromPoint", "WM_NCHITTEST goes to the window found", f"{nm(hit)}, messages {trace_stop()}")
