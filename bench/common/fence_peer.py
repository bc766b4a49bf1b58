"""FenceNative's hot methods as an ordinary Python class.

The benchmarks run this file twice: as the interpreter runs it, and compiled by Cython into
build/bench-peer/, so the native module is timed beside both forms of the same Python. The class
holds the very objects of a FenceNative instance (its declared user32, its fence map, its record
type and callables), so every side makes the same system calls on the same state.
"""


class FencePeer:
    SHARED = ("user32", "GA_PARENT", "WM_MOUSEWHEEL", "WM_LBUTTONDOWN", "WM_RBUTTONDOWN",
              "MSLLHOOKSTRUCT", "_hwnd_fence", "_wheel_cb", "_click_cb")

    def __init__(self, native):
        for name in self.SHARED:
            setattr(self, name, getattr(native, name))

    def is_window(self, hwnd):
        try:
            if not hwnd:
                return False
            return bool(self.user32.IsWindow(hwnd))
        except Exception:
            return False

    def _fence_at(self, pt):
        cur = self.user32.WindowFromPoint(pt)
        for _ in range(8):
            if not cur:
                return None
            if cur in self._hwnd_fence:
                return self._hwnd_fence[cur]
            cur = self.user32.GetAncestor(cur, self.GA_PARENT)
        return None

    def _ll_mouse(self, nCode, wParam, lParam):
        try:
            if not lParam:
                pass
            elif nCode == 0 and wParam == self.WM_MOUSEWHEEL and self._hwnd_fence:
                ms = self.MSLLHOOKSTRUCT.from_address(lParam)
                fid = self._fence_at(ms.pt)
                if fid is not None:
                    if self._wheel_cb:
                        high = (ms.mouseData >> 16) & 0xFFFF
                        self._wheel_cb(fid, high - 0x10000 if high & 0x8000 else high)
                    return 1
            elif nCode == 0 and self._click_cb and (wParam == self.WM_LBUTTONDOWN or
                                                    wParam == self.WM_RBUTTONDOWN):
                ms = self.MSLLHOOKSTRUCT.from_address(lParam)
                self._click_cb(self._fence_at(ms.pt))
        except Exception:
            pass
        return self.user32.CallNextHookEx(None, nCode, wParam, lParam)
