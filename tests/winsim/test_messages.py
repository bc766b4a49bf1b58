# user32's queues, timers and low-level mouse hooks, WindowFromPoint, and shell32's file drops.
import ctypes
import threading
import time
from ctypes import wintypes

import pytest

from winapi import BOOL, DWORD, HWND, INT, LPARAM, UINT, WPARAM, declare

WH_MOUSE_LL, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEWHEEL = 14, 0x200, 0x201, 0x20A
WM_QUIT, WM_TIMER, WM_DROPFILES, WM_USER, WM_KEYDOWN, WM_NCHITTEST = 0x12, 0x113, 0x233, 0x400, 0x100, 0x84
WS_CHILD, WS_DISABLED, WS_EX_LAYERED, WS_EX_TRANSPARENT = 0x40000000, 0x08000000, 0x80000, 0x20
HOOKPROC = ctypes.WINFUNCTYPE(ctypes.c_ssize_t, ctypes.c_int, WPARAM, LPARAM)
TIMERPROC = ctypes.WINFUNCTYPE(None, HWND, UINT, ctypes.c_size_t, DWORD)


class MSLLHOOKSTRUCT(ctypes.Structure):
    _fields_ = [("pt", wintypes.POINT), ("mouseData", DWORD), ("flags", DWORD), ("time", DWORD),
                ("dwExtraInfo", ctypes.c_size_t)]


PROTOS = {
    "SetWindowsHookExW": (ctypes.c_void_p, [INT, HOOKPROC, ctypes.c_void_p, DWORD]),
    "UnhookWindowsHookEx": (BOOL, [ctypes.c_void_p]),
    "CallNextHookEx": (ctypes.c_ssize_t, [ctypes.c_void_p, INT, WPARAM, LPARAM]),
    "GetMessageW": (BOOL, [ctypes.POINTER(wintypes.MSG), HWND, UINT, UINT]),
    "TranslateMessage": (BOOL, [ctypes.POINTER(wintypes.MSG)]),
    "DispatchMessageW": (ctypes.c_ssize_t, [ctypes.POINTER(wintypes.MSG)]),
    "PostThreadMessageW": (BOOL, [DWORD, UINT, WPARAM, LPARAM]),
    "SetTimer": (ctypes.c_size_t, [HWND, ctypes.c_size_t, UINT, ctypes.c_void_p]),
}


@pytest.fixture
def u(user32):
    return declare(user32, PROTOS)


@pytest.fixture
def shell32():
    lib = ctypes.WinDLL("shell32", use_last_error=True)
    lib.DragAcceptFiles.restype, lib.DragAcceptFiles.argtypes = None, [HWND, BOOL]
    lib.DragQueryFileW.restype = UINT
    lib.DragQueryFileW.argtypes = [ctypes.c_void_p, UINT, ctypes.c_wchar_p, UINT]
    lib.DragFinish.restype, lib.DragFinish.argtypes = None, [ctypes.c_void_p]
    return lib


class HookThread:
    """A thread that installs WH_MOUSE_LL hooks and pumps messages until WM_QUIT."""

    def __init__(self, u, *procs, pump=True):
        self.u, self.procs, self.pump = u, [HOOKPROC(p) for p in procs], pump
        self.ready, self.release = threading.Event(), threading.Event()
        self.local = threading.local()
        self.hooks, self.exit_code = [], None
        self.thread = threading.Thread(target=self._run, daemon=True)

    def _run(self):
        self.tid = threading.get_native_id()
        self.local.mark = "hook thread"
        self.hooks = [self.u.SetWindowsHookExW(WH_MOUSE_LL, p, None, 0) for p in self.procs]
        self.ready.set()
        if not self.pump:
            self.release.wait(5)
            return
        msg = wintypes.MSG()
        while self.u.GetMessageW(ctypes.byref(msg), None, 0, 0) > 0:
            pass
        self.exit_code = msg.wParam

    def __enter__(self):
        self.thread.start()
        assert self.ready.wait(5)
        return self

    def __exit__(self, *exc):
        self.release.set()
        if self.pump:
            self.u.PostThreadMessageW(self.tid, WM_QUIT, 3, 0)
        self.thread.join(5)
        assert not self.thread.is_alive()


def test_hook_runs_on_installing_thread_and_can_swallow(u, desktop):
    seen = []

    def hook(code, wp, lp):
        info = MSLLHOOKSTRUCT.from_address(lp)
        seen.append((code, wp, info.pt.x, info.pt.y, info.mouseData, getattr(worker.local, "mark", None),
                     threading.get_native_id()))
        return 1 if info.pt.x < 0 else u.CallNextHookEx(None, code, wp, lp)

    with HookThread(u, hook) as worker:
        assert desktop.inject_mouse(WM_MOUSEWHEEL, 5, 6, mouse_data=(-120) << 16) is False
        assert desktop.inject_mouse(WM_LBUTTONDOWN, -1, 2) is True
        assert desktop.hooks() == [(worker.hooks[0], worker.tid)]
    assert worker.exit_code == 3  # GetMessageW ended on WM_QUIT with its wParam
    assert seen == [(0, WM_MOUSEWHEEL, 5, 6, ((-120) << 16) & 0xFFFFFFFF, "hook thread", worker.tid),
                    (0, WM_LBUTTONDOWN, -1, 2, 0, "hook thread", worker.tid)]


def test_call_next_hook_reaches_the_older_hook(u, desktop):
    order = []

    def older(code, wp, lp):
        order.append("older")
        return 7

    def newer(code, wp, lp):
        order.append("newer")
        return u.CallNextHookEx(None, code, wp, lp)

    with HookThread(u, older, newer):
        assert desktop.inject_mouse(WM_MOUSEMOVE, 1, 1) is True
    assert order == ["newer", "older"]
    assert u.CallNextHookEx(None, 0, 0, 0) == 0  # no hook running, none next


def test_mouse_move_that_passes_moves_the_cursor(u, desktop):
    with HookThread(u, lambda code, wp, lp: 0):
        desktop.inject_mouse(WM_MOUSEMOVE, 40, 50)
    pt = wintypes.POINT()
    u.GetCursorPos(ctypes.byref(pt))
    assert (pt.x, pt.y) == (40, 50)


def test_hook_of_a_thread_that_does_not_pump_times_out_and_is_removed(u, desktop):
    called = []
    desktop.set_hook_timeout(50)
    with HookThread(u, lambda code, wp, lp: called.append(1) or 1, pump=False) as worker:
        assert desktop.inject_mouse(WM_LBUTTONDOWN, 0, 0) is False
        assert desktop.hooks() == []
        assert u.UnhookWindowsHookEx(worker.hooks[0]) == 0
        assert ctypes.get_last_error() == 1404
    assert called == []


def test_an_event_whose_hook_goes_while_it_waits_reaches_the_hook_put_in_meanwhile(u, desktop):
    seen, answers = [], []
    installed, renew = threading.Event(), threading.Event()
    old_proc = HOOKPROC(lambda code, wp, lp: seen.append("old") or 1)
    new_proc = HOOKPROC(lambda code, wp, lp: seen.append("new") or 1)

    def hook_thread():
        old = u.SetWindowsHookExW(WH_MOUSE_LL, old_proc, None, 0)
        installed.set()
        renew.wait(5)  # not pumping: the event waits for this thread
        u.SetWindowsHookExW(WH_MOUSE_LL, new_proc, None, 0)
        u.UnhookWindowsHookEx(old)
        msg = wintypes.MSG()
        while u.GetMessageW(ctypes.byref(msg), None, 0, 0) > 0:
            pass

    worker = threading.Thread(target=hook_thread, daemon=True)
    worker.start()
    assert installed.wait(5)
    injector = threading.Thread(target=lambda: answers.append(desktop.inject_mouse(WM_LBUTTONDOWN, 0, 0)))
    injector.start()
    time.sleep(0.1)  # the event is on its way to the old hook
    renew.set()
    injector.join(5)
    assert answers == [True] and seen == ["new"]
    u.PostThreadMessageW(worker.native_id, WM_QUIT, 0, 0)
    worker.join(5)


def test_unhook(u, desktop):
    proc = HOOKPROC(lambda code, wp, lp: 1)
    h = u.SetWindowsHookExW(WH_MOUSE_LL, proc, None, 0)
    assert u.UnhookWindowsHookEx(h) == 1
    assert desktop.inject_mouse(WM_LBUTTONDOWN, 0, 0) is False
    assert u.UnhookWindowsHookEx(h) == 0 and ctypes.get_last_error() == 1404


def test_thread_timer_fires_on_demand_and_coalesces(u, desktop):
    me = threading.get_native_id()
    ticks = []
    timer_proc = TIMERPROC(lambda hwnd, msg, id_, time: ticks.append(id_))
    tid = u.SetTimer(None, 0, 1, None)
    assert tid and desktop.timers(me) == [(tid, 10, False)]  # the interval is clamped to 10 ms
    assert u.SetTimer(None, tid, 30000, ctypes.cast(timer_proc, ctypes.c_void_p)) == tid  # replaced
    desktop.fire_timers(me)
    desktop.fire_timers(me)
    msg = wintypes.MSG()
    assert u.GetMessageW(ctypes.byref(msg), None, 0, 0) == 1
    assert (msg.hWnd, msg.message, msg.wParam) == (None, WM_TIMER, tid)
    assert desktop.timers(me) == [(tid, 30000, False)]  # one WM_TIMER for two firings
    assert u.DispatchMessageW(ctypes.byref(msg)) == 0
    assert ticks == [tid]


def test_get_message_order_and_results(u, desktop, recorder):
    me = threading.get_native_id()
    rec = recorder()
    rec.on[WM_USER] = lambda wp, lp: wp * 2
    h = desktop.create_window("W", "", proc=rec.proc)
    msg = wintypes.MSG()
    assert u.GetMessageW(ctypes.byref(msg), 0x7FFF0000, 0, 0) == -1
    assert u.PostThreadMessageW(me, WM_USER + 1, 1, 2) == 1
    assert desktop.post_thread_message(me, WM_QUIT, 9)
    assert u.GetMessageW(ctypes.byref(msg), None, 0, 0) == 1
    assert (msg.message, msg.wParam, msg.lParam) == (WM_USER + 1, 1, 2)
    assert u.GetMessageW(ctypes.byref(msg), None, 0, 0) == 0
    assert msg.wParam == 9
    msg.hWnd, msg.message, msg.wParam = h, WM_USER, 21
    assert u.DispatchMessageW(ctypes.byref(msg)) == 42
    assert u.TranslateMessage(ctypes.byref(msg)) == 0
    msg.message = WM_KEYDOWN
    assert u.TranslateMessage(ctypes.byref(msg)) == 1


def test_post_to_thread_without_queue_fails(u, desktop):
    ids = []
    t = threading.Thread(target=lambda: ids.append(threading.get_native_id()))
    t.start()
    t.join()
    assert u.PostThreadMessageW(ids[0], WM_USER, 0, 0) == 0
    assert ctypes.get_last_error() == 1444


PATHS = ["C:\\Users\\me\\a.txt", "D:\\\U0001F600 b.png"]


def test_drop_files_posts_wm_dropfiles_with_an_hdrop(u, shell32, desktop):
    h = desktop.create_window("W", "")
    assert desktop.drop_files(h, PATHS) == 0  # does not accept files yet
    shell32.DragAcceptFiles(h, True)
    assert desktop.window(h).exstyle & 0x10
    drop = desktop.drop_files(h, PATHS, pt=(3, 4))
    msg = wintypes.MSG()
    assert u.GetMessageW(ctypes.byref(msg), None, 0, 0) == 1
    assert (msg.hWnd, msg.message, msg.wParam, msg.lParam) == (h, WM_DROPFILES, drop, 0)
    assert shell32.DragQueryFileW(drop, 0xFFFFFFFF, None, 0) == 2
    names = []
    for i in range(2):
        n = shell32.DragQueryFileW(drop, i, None, 0)
        buf = ctypes.create_unicode_buffer(n + 1)
        assert shell32.DragQueryFileW(drop, i, buf, n + 1) == n
        names.append(buf.value)
    assert names == PATHS
    shell32.DragFinish(drop)
    assert desktop.drops() == []
    assert shell32.DragQueryFileW(drop, 0xFFFFFFFF, None, 0) == 0


@pytest.mark.parametrize("index, cch, result, text", [
    (0, 4, 3, "C:\\"),        # truncated to cch-1 chars and a NUL
    (0, 1, 0, ""),
    (0, 0, 17, ""),           # a buffer of 0 gets the length, as NULL does
    (2, 260, 0, ""),          # out of range
    # Lengths are UTF-16 units: the character beyond the BMP counts two, and when only one
    # unit fits, its high surrogate is copied alone.
    (1, 260, 11, PATHS[1]),
    (1, 6, 5, "D:\\\U0001F600"),
    (1, 5, 4, "D:\\\ud83d"),
])
def test_drag_query_file_truncates(shell32, desktop, index, cch, result, text):
    h = desktop.create_window("W", "")
    shell32.DragAcceptFiles(h, True)
    drop = desktop.drop_files(h, PATHS)
    buf = ctypes.create_unicode_buffer("#" * 8, 260)
    assert shell32.DragQueryFileW(drop, index, buf, cch) == result
    if cch and index < 2:
        assert buf.value == text
    shell32.DragFinish(drop)


@pytest.fixture
def scene(desktop, recorder):
    """P (0,0)-(100,100) with children C and a disabled D; Q over P's right edge; a hidden
    window, a click-through layered one, and a round window R that is empty at its corner."""
    w = {}
    w["p"] = desktop.create_window("P", "", rect=(0, 0, 100, 100), visible=True)
    w["c"] = desktop.create_window("C", "", parent=w["p"], style=WS_CHILD, rect=(10, 10, 50, 50), visible=True)
    w["d"] = desktop.create_window("D", "", parent=w["p"], style=WS_CHILD | WS_DISABLED, rect=(60, 60, 90, 90),
                                   visible=True)
    w["q"] = desktop.create_window("Q", "", rect=(80, 0, 200, 50), visible=True)
    w["hidden"] = desktop.create_window("H", "", rect=(0, 0, 300, 300))
    w["layered"] = desktop.create_window("L", "", rect=(0, 0, 300, 300), exstyle=WS_EX_LAYERED | WS_EX_TRANSPARENT,
                                         visible=True)
    see_through = recorder()
    see_through.on[WM_NCHITTEST] = lambda wp, lp: -1
    w["ghost"] = desktop.create_window("G", "", rect=(0, 90, 20, 100), visible=True, proc=see_through.proc)
    w["round"] = desktop.create_window("R", "", rect=(300, 0, 400, 100), visible=True)
    return w


@pytest.mark.parametrize("x, y, expect", [
    (20, 20, "c"),      # the deepest window
    (5, 5, "p"),
    (70, 70, "p"),      # a disabled child yields its parent
    (90, 10, "q"),      # the higher of overlapping top-level windows
    (10, 95, "p"),      # HTTRANSPARENT passes the window over
    (350, 50, "round"),
    (301, 1, None),     # outside the round region's corner
    (250, 250, None),   # only hidden and click-through windows
])
def test_window_from_point(u, gdi32, scene, x, y, expect):
    u.SetWindowRgn(scene["round"], gdi32.CreateRoundRectRgn(0, 0, 101, 101, 40, 40), False)
    assert u.WindowFromPoint(wintypes.POINT(x, y)) == (scene[expect] if expect else None)
