"""Hooks, queues and timers: SetWindowsHookExW, UnhookWindowsHookEx, CallNextHookEx,
PostThreadMessageW, GetMessageW, TranslateMessage, DispatchMessageW, SetTimer, AttachThreadInput."""
import ctypes
import threading
from ctypes import wintypes

import winsim
from probe import HOOKPROC, WS_POPUP, desktop, fresh, hexa, last_error, make, nm, report, set_last_error, stale, user32

WH_MOUSE_LL, HC_ACTION, WM_MOUSEMOVE, WM_USER, WM_QUIT = 14, 0, 0x200, 0x400, 0x12
WM_KEYDOWN, WM_KEYUP, VK_SHIFT = 0x100, 0x101, 0x10
GWLP_WNDPROC = -4

MOUSE_HOOK = HOOKPROC(lambda code, wp, lp: user32.CallNextHookEx(None, code, wp, lp))
ANSWERING = winsim.WNDPROC(lambda h, m, wp, lp: wp + lp if m == WM_USER else user32.DefWindowProcW(h, m, wp, lp))


class MSLLHOOKSTRUCT(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int32), ("y", ctypes.c_int32), ("mouseData", ctypes.c_uint32),
                ("flags", ctypes.c_uint32), ("time", ctypes.c_uint32), ("dwExtraInfo", ctypes.c_size_t)]


hook_log = []


def log_event(who, code, wp, lp):
    m = MSLLHOOKSTRUCT.from_address(lp)
    delta = ((m.mouseData >> 16) ^ 0x8000) - 0x8000
    hook_log.append(f"{who}({code} {hexa(wp)} at {m.x},{m.y} delta {delta} injected {m.flags & 1})")


def _older(code, wp, lp):
    log_event("older", code, wp, lp)
    return 1 if wp == 0x20A else user32.CallNextHookEx(None, code, wp, lp)


def _newer(code, wp, lp):
    log_event("newer", code, wp, lp)
    r = user32.CallNextHookEx(None, code, wp, lp)
    hook_log.append(f"next={r}")
    return r


OLDER, NEWER = HOOKPROC(_older), HOOKPROC(_newer)


def send_mouse(message, data):
    """SendInput of one mouse event at the cursor, as the injected one it is."""
    hook_log.clear()
    desktop.inject_mouse(message, 100, 200, data, 1)


def start_thread(with_queue):
    """A thread that waits; with_queue gives it a message queue, as PeekMessageW would."""
    ids, done = [], threading.Event()
    thread = threading.Thread(target=lambda: (ids.append(threading.get_native_id()), done.wait(10)))
    thread.start()
    while not ids:
        pass
    if with_queue:
        desktop.give_thread_queue(ids[0])
    return ids[0], thread, done


def stop_thread(thread, done):
    done.set()
    thread.join()


def run():
    fresh()
    me = threading.get_native_id()
    set_last_error(0)
    hook = user32.SetWindowsHookExW(WH_MOUSE_LL, MOUSE_HOOK, None, 0)
    report("SetWindowsHookExW", "WH_MOUSE_LL, global", f"{'hook' if hook else 'null'}, error {last_error()}")
    set_last_error(0)
    other = user32.SetWindowsHookExW(WH_MOUSE_LL, MOUSE_HOOK, None, me)
    report("SetWindowsHookExW", "WH_MOUSE_LL for one thread", f"{'hook' if other else 'null'}, error {last_error()}")
    if other:
        user32.UnhookWindowsHookEx(other)
    set_last_error(0)
    other = user32.SetWindowsHookExW(WH_MOUSE_LL, HOOKPROC(), None, 0)
    report("SetWindowsHookExW", "no procedure", f"{'hook' if other else 'null'}, error {last_error()}")
    if other:
        user32.UnhookWindowsHookEx(other)
    report("CallNextHookEx", "outside a hook", str(user32.CallNextHookEx(None, HC_ACTION, WM_MOUSEMOVE, 0)))
    set_last_error(0)
    r = user32.UnhookWindowsHookEx(hook)
    report("UnhookWindowsHookEx", "an installed hook", f"{r}, error {last_error()}")
    set_last_error(0)
    r = user32.UnhookWindowsHookEx(hook)
    report("UnhookWindowsHookEx", "the same hook again", f"{r}, error {last_error()}")

    older = user32.SetWindowsHookExW(WH_MOUSE_LL, OLDER, None, 0)
    newer = user32.SetWindowsHookExW(WH_MOUSE_LL, NEWER, None, 0)
    desktop.set_cursor_pos(100, 200)  # SetCursorPos
    send_mouse(0x20A, 240 << 16)
    report("CallNextHookEx", "a wheel turn the older hook swallows", " ".join(hook_log))
    send_mouse(0x201, 0)
    report("CallNextHookEx", "a button press both pass on", " ".join(hook_log))
    user32.UnhookWindowsHookEx(newer)
    user32.UnhookWindowsHookEx(older)

    msg = wintypes.MSG()
    r = user32.PostThreadMessageW(me, WM_USER + 1, 7, -8)
    got = user32.GetMessageW(ctypes.byref(msg), None, 0, 0)
    report("PostThreadMessageW", "to the calling thread", str(r))
    report("GetMessageW", "a posted thread message",
           f"{got}, {nm(msg.hWnd)} {hexa(msg.message)} {msg.wParam} {msg.lParam}")
    user32.PostThreadMessageW(me, WM_USER + 1, 1, 0)
    user32.PostThreadMessageW(me, WM_USER + 2, 2, 0)
    got = user32.GetMessageW(ctypes.byref(msg), None, WM_USER + 2, WM_USER + 2)
    report("GetMessageW", "a message range", f"{got}, {hexa(msg.message)}")
    got = user32.GetMessageW(ctypes.byref(msg), None, 0, 0)
    report("GetMessageW", "what the range left", f"{got}, {hexa(msg.message)}")
    user32.PostThreadMessageW(me, WM_QUIT, 3, 0)
    got = user32.GetMessageW(ctypes.byref(msg), None, 0, 0)
    report("GetMessageW", "WM_QUIT", f"{got}, {hexa(msg.message)} {msg.wParam}")
    set_last_error(0)
    got = user32.GetMessageW(ctypes.byref(msg), stale(), 0, 0)
    report("GetMessageW", "an invalid window filter", f"{got}, error {last_error()}")

    tid, thread, done = start_thread(False)
    set_last_error(0)
    r = user32.PostThreadMessageW(tid, WM_USER, 0, 0)
    report("PostThreadMessageW", "a thread without a queue", f"{r}, error {last_error()}")
    set_last_error(0)
    r = user32.AttachThreadInput(me, tid, True)
    report("AttachThreadInput", "a thread without a queue", f"{r}, error {last_error()}")
    stop_thread(thread, done)
    tid, thread, done = start_thread(True)
    r = user32.PostThreadMessageW(tid, WM_USER, 0, 0)
    report("PostThreadMessageW", "a thread with a queue", str(r))
    set_last_error(0)
    r = user32.AttachThreadInput(me, tid, True)
    report("AttachThreadInput", "attach", f"{r}, error {last_error()}")
    r = user32.AttachThreadInput(me, tid, False)
    report("AttachThreadInput", "detach", str(r))
    set_last_error(0)
    r = user32.AttachThreadInput(me, tid, False)
    report("AttachThreadInput", "detach again", f"{r}, error {last_error()}")
    stop_thread(thread, done)
    set_last_error(0)
    r = user32.AttachThreadInput(me, me, True)
    report("AttachThreadInput", "a thread to itself", f"{r}, error {last_error()}")

    key = wintypes.MSG(None, WM_KEYDOWN, VK_SHIFT, 0x002A0001, 0, wintypes.POINT(0, 0))
    report("TranslateMessage", "WM_KEYDOWN of a key without a character", str(user32.TranslateMessage(key)))
    key.message = WM_KEYUP
    report("TranslateMessage", "WM_KEYUP", str(user32.TranslateMessage(key)))
    key.message = WM_USER
    report("TranslateMessage", "not a key message", str(user32.TranslateMessage(key)))

    w = make("w", None, WS_POPUP, 0, 0, 0, 10, 10)
    user32.SetWindowLongPtrW(w, GWLP_WNDPROC, ctypes.cast(ANSWERING, ctypes.c_void_p).value)
    to_window = wintypes.MSG(w, WM_USER, 40, 2, 0, wintypes.POINT(0, 0))
    report("DispatchMessageW", "a window message", str(user32.DispatchMessageW(to_window)))
    to_thread = wintypes.MSG(None, WM_USER, 40, 2, 0, wintypes.POINT(0, 0))
    report("DispatchMessageW", "a thread message", str(user32.DispatchMessageW(to_thread)))

    timer = user32.SetTimer(None, 0, 10, None)
    again = user32.SetTimer(None, timer, 20, None)
    unknown = user32.SetTimer(None, 0x1234, 20, None)
    report("SetTimer", "a thread timer, then the same id, then an unknown id",
           f"{'id' if timer else '0'} {'same' if again == timer else 'new'} "
           f"{'new' if unknown and unknown not in (timer, 0x1234) else 'other'}")
    desktop.fire_timers(me)  # the first interval elapses (KillTimer of `unknown` is not exported)
    got = 0
    while True:
        got = user32.GetMessageW(ctypes.byref(msg), None, 0, 0)
        if msg.wParam == timer:
            break
    report("GetMessageW", "WM_TIMER of a thread timer",
           f"{got}, {nm(msg.hWnd)} {hexa(msg.message)} {'the id' if msg.wParam == timer else 'other'} {msg.lParam or 0}")
    report("DispatchMessageW", "WM_TIMER without a timer procedure", str(user32.DispatchMessageW(ctypes.byref(msg))))
