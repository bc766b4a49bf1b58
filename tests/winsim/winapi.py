# What the winsim tests share: the declarations of winsim.prototypes, and a window procedure that
# records the messages it gets.
import winsim
from winsim.prototypes import (BOOL, DWORD, GDI32, HWND, INT, LPARAM, LRESULT,  # noqa: F401
                                 STYLESTRUCT, UINT, USER32, WINDOWPOS, WPARAM, WNDENUMPROC,
                                 declare)


class Recorder:
    """A window procedure that records (message, wparam, lparam) and may act on a message
    through on[msg](wparam, lparam) -> result (None: answer 0)."""

    def __init__(self, *, keep=None):
        self.messages = []
        self.on = {}
        self.keep = keep  # only these messages are recorded, when given
        self.proc = winsim.WNDPROC(self._call)

    def _call(self, hwnd, msg, wp, lp):
        if self.keep is None or msg in self.keep:
            record = lp
            if msg in (0x46, 0x47):  # WM_WINDOWPOSCHANGING/CHANGED: the WINDOWPOS it carries
                p = WINDOWPOS.from_address(lp)
                record = (p.hwndInsertAfter or 0, p.x, p.y, p.cx, p.cy, p.flags)
            self.messages.append((msg, wp, record))
        action = self.on.get(msg)
        result = action(wp, lp) if action else None
        return result or 0

    def names(self):
        return [m for m, _, _ in self.messages]
