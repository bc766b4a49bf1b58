"""What the mouse hook costs per event, end to end through winsim's event injection.

The case injects mouse events into the low-level hook of a FenceNative instance. There are two
references: a hook whose procedure is a bare ctypes callback to a Python function that does
nothing (the floor of any hook), and the same hook procedure written in plain Python with ctypes
(what the native one replaces). A plain move is only passed on by the hook, which is one more
system call (CallNextHookEx) than the bare callback makes; a wheel turn over a fence also finds
the fence and calls the application's wheel callable, and is swallowed.

Both hooks are installed by the injecting thread itself, so each event runs its hook at once:
on a hook thread the hand-over between threads (the same on both sides, winsim's and not the
module's) costs more than the hook and varies from run to run. The two hooks take turns round by
round, one installed at a time, so a change of machine load falls on both alike; the least
disturbed batch of each counts. The script prints ratios measured in this run; the targets are
informative and it exits 0 either way.
"""

import ctypes
import time
from ctypes import wintypes

import winsim

winsim.install()  # before the module imports ctypes.wintypes

from model.zeviz_model import paddock  # noqa: E402

WM_MOUSEMOVE, WM_MOUSEWHEEL, WH_MOUSE_LL = 0x200, 0x20A, 14
BATCH = 200
ROUNDS = 40
EVENTS = {"move": (WM_MOUSEMOVE, 500, 500, 0), "wheel": (WM_MOUSEWHEEL, 50, 50, 120 << 16)}


def batch_time(desktop, message, x, y, data):
    desktop.clear_calls()  # the call log would otherwise grow through the run
    start = time.perf_counter()
    for _ in range(BATCH):
        desktop.inject_mouse(message, x, y, data)
    return (time.perf_counter() - start) / BATCH


class BareHook:
    def __init__(self):
        self.user32 = ctypes.WinDLL("user32", use_last_error=True)
        prototype = ctypes.WINFUNCTYPE(ctypes.c_ssize_t, ctypes.c_int, wintypes.WPARAM, wintypes.LPARAM)
        self.user32.SetWindowsHookExW.restype = wintypes.HANDLE
        self.user32.SetWindowsHookExW.argtypes = [ctypes.c_int, prototype, wintypes.HINSTANCE, wintypes.DWORD]
        self.user32.UnhookWindowsHookEx.argtypes = [wintypes.HANDLE]
        self.proc = prototype(lambda code, wparam, lparam: 0)

    def install(self):
        self.hook = self.user32.SetWindowsHookExW(WH_MOUSE_LL, self.proc, None, 0)

    def remove(self):
        self.user32.UnhookWindowsHookEx(self.hook)


class PlainHook(BareHook):
    """The instance's hook procedure as the interpreter would run it, over the same records."""

    def __init__(self, fence):
        super().__init__()
        self.fence = fence
        self.proc = fence.HOOKPROC(self.ll_mouse)

    def fence_at(self, pt):
        f = self.fence
        cur = f.user32.WindowFromPoint(pt)
        for _ in range(8):
            if not cur:
                return None
            if cur in f._hwnd_fence:
                return f._hwnd_fence[cur]
            cur = f.user32.GetAncestor(cur, f.GA_PARENT)
        return None

    def ll_mouse(self, nCode, wParam, lParam):
        f = self.fence
        try:
            if nCode == 0 and wParam == f.WM_MOUSEWHEEL and f._hwnd_fence:
                ms = f.MSLLHOOKSTRUCT.from_address(lParam)
                fid = self.fence_at(ms.pt)
                if fid is not None:
                    if f._wheel_cb:
                        f._wheel_cb(fid, ctypes.c_int16((ms.mouseData >> 16) & 0xFFFF).value)
                    return 1
            elif nCode == 0 and f._click_cb and (wParam == f.WM_LBUTTONDOWN or wParam == f.WM_RBUTTONDOWN):
                ms = f.MSLLHOOKSTRUCT.from_address(lParam)
                f._click_cb(self.fence_at(ms.pt))
        except Exception:
            pass
        return f.user32.CallNextHookEx(None, nCode, wParam, lParam)


class FenceHook:
    def __init__(self, fence):
        self.fence = fence
        fence._wheel_proc = fence.HOOKPROC(fence._ll_mouse)  # what the hook thread does first

    def install(self):
        self.fence._hook()

    def remove(self):
        self.fence.user32.UnhookWindowsHookEx(self.fence._wheel_hook)
        self.fence._wheel_hook = None


def main():
    desktop = winsim.desktop()
    desktop.reset()
    fence_window = desktop.create_window("FenceClass", "Bench", rect=(0, 0, 200, 200), visible=True)
    fence = paddock.FenceNative()
    turns = []
    fence.set_wheel_callback(lambda fid, amount: turns.append(amount))
    fence.enable_drop(fence_window, "bench")

    hooks = {"bare": BareHook(), "plain": PlainHook(fence), "fence": FenceHook(fence)}
    best = {(side, case): float("inf") for side in hooks for case in EVENTS}
    for round_number in range(ROUNDS):
        order = list(hooks)[round_number % 3:] + list(hooks)[:round_number % 3]
        for side in order:
            hooks[side].install()
            for case, event in EVENTS.items():
                best[side, case] = min(best[side, case], batch_time(desktop, *event))
            hooks[side].remove()
    assert turns and set(turns) == {120}, "the wheel turns did not reach the callable"

    print(f"{'case':<36}{'us/event':>9}{'ref us':>8}{'ratio':>7}{'target':>8}  within")
    for case, label, reference, target in (
            ("move", "mouse move / bare callback", "bare", 1.5),
            ("wheel", "wheel over a fence / bare callback", "bare", 3.0),
            ("move", "mouse move / plain Python hook", "plain", 1.0),
            ("wheel", "wheel over a fence / plain Python", "plain", 1.0)):
        ratio = best["fence", case] / best[reference, case]
        print(f"{label:<36}{best['fence', case] * 1e6:>9.2f}{best[reference, case] * 1e6:>8.2f}"
              f"{ratio:>7.2f}{target:>8.1f}  {'yes' if ratio <= target else 'no'}")


if __name__ == "__main__":
    main()
