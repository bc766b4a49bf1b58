"""What the mouse hook costs per event, end to end through winsim's event injection.

The case injects mouse events into the low-level hook of a FenceNative instance. There are two
references: a hook whose procedure is a bare ctypes callback to a Python function that does
nothing (the floor of any hook), and the same hook procedure written in plain Python with ctypes
(what the native one replaces), run by the interpreter and compiled by Cython. A plain move is only passed on by the hook, which is one more
system call (CallNextHookEx) than the bare callback makes; a wheel turn over a fence also finds
the fence and calls the application's wheel callable, and is swallowed.

Both hooks are installed by the injecting thread itself, so each event runs its hook at once:
on a hook thread the hand-over between threads (the same on both sides, winsim's and not the
module's) costs more than the hook and varies from run to run. The hooks take turns round by
round, one installed at a time, so a change of machine load falls on all alike; the least
disturbed batch of each and the median batch are shown. The script prints ratios measured in this run; the targets are
informative and it exits 0 either way.
"""

import ctypes
import time
from ctypes import wintypes

import winsim

winsim.install()  # before the module imports ctypes.wintypes

from common.peers import cython_peer, fence_with_a_child, plain_peer, spread  # noqa: E402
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


class PeerHook(BareHook):
    """A FencePeer's hook procedure, installed through the instance's declared functions."""

    def __init__(self, fence, peer):
        self.fence = fence
        self.peer = peer
        self.proc = fence.HOOKPROC(peer._ll_mouse)

    def install(self):
        self.hook = self.fence.user32.SetWindowsHookExW(self.fence.WH_MOUSE_LL, self.proc, None, 0)

    def remove(self):
        self.fence.user32.UnhookWindowsHookEx(self.hook)


class FenceHook:
    def __init__(self, fence):
        self.fence = fence
        fence._wheel_proc = fence.HOOKPROC(fence._ll_mouse)  # what the hook thread does first

    def install(self):
        self.fence._hook()

    def remove(self):
        self.fence.user32.UnhookWindowsHookEx(self.fence._wheel_hook)
        self.fence._wheel_hook = None


def same_answers(desktop, fence, peers):
    """Stops the run unless every peer's hook procedure and _fence_at answer as the module's do,
    with the same callable calls, for the events the hook tells apart."""
    ms = fence.MSLLHOOKSTRUCT()
    address = ctypes.addressof(ms)
    point = type(ms.pt)  # the record's own POINT
    inside, outside = point(50, 50), point(500, 500)
    in_child = point(20, 20)  # over a child of the fence window, one GetAncestor up
    cases = [("wheel over a fence", 0, WM_MOUSEWHEEL, inside, 120 << 16, address),
             ("wheel back over a fence", 0, WM_MOUSEWHEEL, inside, (-120 & 0xFFFF) << 16, address),
             ("wheel over a fence's child", 0, WM_MOUSEWHEEL, in_child, 120 << 16, address),
             ("wheel elsewhere", 0, WM_MOUSEWHEEL, outside, 120 << 16, address),
             ("move", 0, WM_MOUSEMOVE, inside, 0, address),
             ("left click over a fence", 0, fence.WM_LBUTTONDOWN, inside, 0, address),
             ("right click elsewhere", 0, fence.WM_RBUTTONDOWN, outside, 0, address),
             ("wheel with a code not to act on", 1, WM_MOUSEWHEEL, inside, 120 << 16, address),
             ("wheel without its record", 0, WM_MOUSEWHEEL, inside, 120 << 16, 0)]
    heard = []
    sides = {"module": fence, **peers}
    for side in sides.values():
        side._wheel_cb = lambda fid, amount: heard.append(("wheel", fid, amount))
        side._click_cb = lambda fid: heard.append(("click", fid))
    try:
        for what, code, message, pt, data, lparam in cases:
            ms.pt, ms.mouseData = pt, data
            answers = {}
            for name, side in sides.items():
                heard.clear()
                desktop.clear_calls()
                answers[name] = (side._ll_mouse(code, message, lparam), list(heard), desktop.calls())
            for name in peers:
                if answers[name] != answers["module"]:
                    raise RuntimeError(f"{what}: the {name} peer answered {answers[name]}, "
                                       f"the module {answers['module']}")
        for pt, wanted in ((inside, "bench"), (in_child, "bench"), (outside, None)):
            found = {name: side._fence_at(pt) for name, side in sides.items()}
            if set(found.values()) != {wanted}:
                raise RuntimeError(f"_fence_at({pt.x}, {pt.y}) disagrees: {found}")
    finally:
        for side in sides.values():
            side._wheel_cb = side._click_cb = None


def main():
    desktop = winsim.desktop()
    fence, _ = fence_with_a_child(desktop, paddock)
    peers = {"plain": plain_peer()(fence), "cython": cython_peer()(fence)}
    same_answers(desktop, fence, peers)

    turns = {}
    for side in (fence, *peers.values()):
        side._wheel_cb = lambda fid, amount, mine=turns.setdefault(id(side), []): mine.append(amount)

    hooks = {"bare": BareHook(), "plain": PeerHook(fence, peers["plain"]),
             "cython": PeerHook(fence, peers["cython"]), "fence": FenceHook(fence)}
    samples = {(side, case): [] for side in hooks for case in EVENTS}
    for round_number in range(ROUNDS):
        shift = round_number % len(hooks)
        order = list(hooks)[shift:] + list(hooks)[:shift]
        for side in order:
            hooks[side].install()
            for case, event in EVENTS.items():
                samples[side, case].append(batch_time(desktop, *event))
            hooks[side].remove()
    for mine in turns.values():
        assert mine and set(mine) == {120}, "the wheel turns did not reach the callable"
    spreads = {key: spread(times) for key, times in samples.items()}

    print(f"mouse hook per injected event ({ROUNDS} interleaved rounds of {BATCH} events; "
          "ratios are min / median)")
    header = (f"{'event':<20}{'reference':<22}{'ref us':>8}{'module':>13}{'Cython':>13}{'plain':>13}"
              f"  module target")
    print(header)
    print("-" * (len(header) + 8))
    for case, label, reference, target in (
            ("move", "mouse move", "bare", 1.5),
            ("wheel", "wheel over a fence", "bare", 3.0),
            ("move", "mouse move", "plain", 1.0),
            ("wheel", "wheel over a fence", "plain", 1.0),
            ("move", "mouse move", "cython", 0.98),
            ("wheel", "wheel over a fence", "cython", 0.90)):
        ref = spreads[reference, case]
        cells = ""
        for side in ("fence", "cython", "plain"):
            if side == reference:
                cells += f"{'-':>13}"
                continue
            least, median = spreads[side, case]
            cells += f"{least / ref[0]:>7.2f}/{median / ref[1]:<5.2f}"
        module_median = spreads["fence", case][1] / ref[1]
        ref_name = {"bare": "bare callback", "plain": "plain Python hook", "cython": "Cython hook"}
        print(f"{label:<20}{ref_name[reference]:<22}{ref[0] * 1e6:>8.2f}{cells}  <= {target:<5}"
              f"{'met' if module_median <= target else 'MISSED'}")


if __name__ == "__main__":
    main()
