"""What every winsim probe shares, mirroring probe.h: the report line, names for handles, windows
whose procedure records the messages winsim models, and a fresh desktop per scenario.

A probe module (probes/<area>.py) defines run(); run.py imports it after winsim.install() and
collects what it reports."""

import ctypes
from ctypes import wintypes

import winsim
from winsim.prototypes import (BOOL, DWORD, GDI32, HWND, INT, LPARAM, LRESULT, STYLESTRUCT, UINT,  # noqa: F401
                               USER32 as _TESTED_USER32, WINDOWPOS, WPARAM, WNDENUMPROC, declare)

LPWSTR = ctypes.c_wchar_p
HOOKPROC = ctypes.WINFUNCTYPE(LRESULT, INT, WPARAM, LPARAM)
TIMERPROC = ctypes.WINFUNCTYPE(None, HWND, UINT, ctypes.c_size_t, DWORD)

WS_CHILD, WS_POPUP, WS_VISIBLE, WS_DISABLED = 0x40000000, 0x80000000, 0x10000000, 0x08000000
WS_MINIMIZE, WS_CLIPSIBLINGS = 0x20000000, 0x04000000
WS_EX_TOPMOST, WS_EX_ACCEPTFILES = 0x8, 0x10
TRACE_SHOW, TRACE_POS, TRACE_SIZEMOVE, TRACE_STYLE, TRACE_HIT = 1, 2, 4, 8, 16
TRACE_ALL = 0xFF
HWND_MESSAGE = -3


class GUID(ctypes.Structure):
    _fields_ = [("Data1", DWORD), ("Data2", wintypes.WORD), ("Data3", wintypes.WORD),
                ("Data4", ctypes.c_ubyte * 8)]

    @classmethod
    def parse(cls, text):
        import uuid
        return cls.from_buffer_copy(uuid.UUID(text).bytes_le)


# The icon's and the bitmap's records, as the icon and bitmap probes read them.
class ICONINFO(ctypes.Structure):
    _fields_ = [("fIcon", wintypes.BOOL), ("xHotspot", wintypes.DWORD), ("yHotspot", wintypes.DWORD),
                ("hbmMask", ctypes.c_void_p), ("hbmColor", ctypes.c_void_p)]


class BITMAP(ctypes.Structure):
    _fields_ = [("bmType", wintypes.LONG), ("bmWidth", wintypes.LONG), ("bmHeight", wintypes.LONG),
                ("bmWidthBytes", wintypes.LONG), ("bmPlanes", wintypes.WORD), ("bmBitsPixel", wintypes.WORD),
                ("bmBits", ctypes.c_void_p)]


USER32 = dict(_TESTED_USER32, **{
    "SetWindowsHookExW": (wintypes.HHOOK, [INT, HOOKPROC, wintypes.HINSTANCE, DWORD]),
    "UnhookWindowsHookEx": (BOOL, [wintypes.HHOOK]),
    "CallNextHookEx": (LRESULT, [wintypes.HHOOK, INT, WPARAM, LPARAM]),
    "GetMessageW": (BOOL, [ctypes.POINTER(wintypes.MSG), HWND, UINT, UINT]),
    "PostThreadMessageW": (BOOL, [DWORD, UINT, WPARAM, LPARAM]),
    "TranslateMessage": (BOOL, [ctypes.POINTER(wintypes.MSG)]),
    "DispatchMessageW": (LRESULT, [ctypes.POINTER(wintypes.MSG)]),
    "SetTimer": (ctypes.c_size_t, [HWND, ctypes.c_size_t, UINT, ctypes.c_void_p]),
    "GetIconInfo": (BOOL, [ctypes.c_void_p, ctypes.POINTER(ICONINFO)]),
    "DestroyIcon": (BOOL, [ctypes.c_void_p]),
})
GDI32 = dict(GDI32, GetObjectW=(INT, [ctypes.c_void_p, INT, ctypes.c_void_p]))
SHELL32 = {
    "DragAcceptFiles": (None, [HWND, BOOL]),
    "DragQueryFileW": (UINT, [ctypes.c_void_p, UINT, LPWSTR, UINT]),
    "DragFinish": (None, [ctypes.c_void_p]),
    "SHGetKnownFolderPath": (ctypes.HRESULT, [ctypes.POINTER(GUID), DWORD, ctypes.c_void_p,
                                              ctypes.POINTER(ctypes.c_void_p)]),
}
OLE32 = {
    "CoTaskMemFree": (None, [ctypes.c_void_p]),
    "CoInitializeEx": (ctypes.HRESULT, [ctypes.c_void_p, DWORD]),
}
USER32.update({
    "OpenClipboard": (BOOL, [HWND]),
    "CloseClipboard": (BOOL, []),
    "EmptyClipboard": (BOOL, []),
    "SetClipboardData": (ctypes.c_void_p, [UINT, ctypes.c_void_p]),
    "GetClipboardData": (ctypes.c_void_p, [UINT]),
    "RegisterClipboardFormatW": (UINT, [LPWSTR]),
})
KERNEL32 = {
    "GlobalAlloc": (ctypes.c_void_p, [UINT, ctypes.c_size_t]),
    "GlobalLock": (ctypes.c_void_p, [ctypes.c_void_p]),
    "GlobalUnlock": (BOOL, [ctypes.c_void_p]),
    "GlobalSize": (ctypes.c_size_t, [ctypes.c_void_p]),
    "GlobalFree": (ctypes.c_void_p, [ctypes.c_void_p]),
    "LocalFree": (ctypes.c_void_p, [ctypes.c_void_p]),
    "GetCurrentProcess": (ctypes.c_void_p, []),
    "CloseHandle": (BOOL, [ctypes.c_void_p]),
    "WaitForSingleObject": (DWORD, [ctypes.c_void_p, DWORD]),
    "GetExitCodeProcess": (BOOL, [ctypes.c_void_p, ctypes.POINTER(DWORD)]),
}


def declared(name, protos):
    return declare(ctypes.WinDLL(name, use_last_error=True), protos)


user32 = declared("user32", USER32)
gdi32 = declared("gdi32", GDI32)
shell32 = declared("shell32", SHELL32)
ole32 = declared("ole32", OLE32)
kernel32 = declared("kernel32", KERNEL32)
desktop = winsim.desktop()

lines = []


def report(function, scenario, text):
    lines.append(f"{function}\t{scenario}\t{text}")


def hexa(value):
    """A number as C's %#x prints it (0 without the prefix)."""
    return f"{value:#x}" if value else "0"


def last_error():
    return ctypes.get_last_error()


def set_last_error(value):
    ctypes.set_last_error(value)


# Names for handles, as probe.h gives them.
_named = []


def name_window(h, name):
    _named.append((_value(h), name))


def _value(h):
    if h is None:
        return 0
    if not isinstance(h, int):
        h = h.value or 0
    return h & 0xFFFFFFFF


def nm(h):
    v = _value(h)
    if not v:
        return "null"
    if v == desktop.desktop_window:
        return "desktop"
    for handle, name in _named:
        if handle == v:
            return name
    return "other"


# The message trace.
_trace = []
_state = {"tracing": False, "mask": TRACE_ALL}
_hit_answers = {}
_styles = {0x7C: (0, 0), 0x7D: (0, 0)}  # the latest WM_STYLECHANGING and WM_STYLECHANGED: (old, new)

_SWP = [(0x1, "NOSIZE"), (0x2, "NOMOVE"), (0x4, "NOZORDER"), (0x8, "NOREDRAW"), (0x10, "NOACTIVATE"),
        (0x20, "FRAMECHANGED"), (0x40, "SHOWWINDOW"), (0x80, "HIDEWINDOW"), (0x100, "NOCOPYBITS"),
        (0x200, "NOOWNERZORDER"), (0x400, "NOSENDCHANGING"), (0x2000, "DEFERERASE"),
        (0x4000, "ASYNCWINDOWPOS")]


def swp_names(flags):
    return "|".join(name for bit, name in _SWP if flags & bit) or "0"


def trace_start(mask=TRACE_ALL):
    _trace.clear()
    _state.update(tracing=True, mask=mask)


def trace_stop():
    _state["tracing"] = False
    return " ".join(_trace) or "-"


def _word(v):
    v &= 0xFFFF
    return v - 0x10000 if v & 0x8000 else v


def _windowpos(h, what, lp):
    p = WINDOWPOS.from_address(lp)
    where = f" at {p.x},{p.y}" if not p.flags & 0x2 else ""
    size = f" {p.cx}x{p.cy}" if not p.flags & 0x1 else ""
    _trace.append(f"{nm(h)}:{what}({swp_names(p.flags)}{where}{size})")


def _probe_proc(h, msg, wp, lp):
    if _state["tracing"]:
        mask = _state["mask"]
        if msg == 0x18 and mask & TRACE_SHOW:
            _trace.append(f"{nm(h)}:show({wp})")
        elif msg in (0x46, 0x47) and mask & TRACE_POS:
            _windowpos(h, "changing" if msg == 0x46 else "changed", lp)
        elif msg == 0x05 and mask & TRACE_SIZEMOVE:
            _trace.append(f"{nm(h)}:size({wp},{_word(lp)},{_word(lp >> 16)})")
        elif msg == 0x03 and mask & TRACE_SIZEMOVE:
            _trace.append(f"{nm(h)}:move({_word(lp)},{_word(lp >> 16)})")
        elif msg in (0x7C, 0x7D) and mask & TRACE_STYLE:
            _trace.append(f"{nm(h)}:{'stylechanging' if msg == 0x7C else 'stylechanged'}({ctypes.c_int(wp).value})")
        elif msg == 0x84 and mask & TRACE_HIT:
            _trace.append(f"{nm(h)}:nchittest")
    if msg in _styles:
        change = STYLESTRUCT.from_address(lp)
        _styles[msg] = (change.styleOld, change.styleNew)
    if msg == 0x84 and _hit_answers.get(_value(h)):
        return _hit_answers[_value(h)]
    return user32.DefWindowProcW(h, msg, wp, lp)


PROBE_PROC = winsim.WNDPROC(_probe_proc)


def styles_text():
    """The styles of the latest WM_STYLECHANGING and WM_STYLECHANGED, as probe.h's styles_text()."""
    (old_a, new_a), (old_b, new_b) = _styles[0x7C], _styles[0x7D]
    return f"changing {hexa(old_a)}->{hexa(new_a)}, changed {hexa(old_b)}->{hexa(new_b)}"


def set_hit_answer(h, answer):
    _hit_answers[_value(h)] = answer


def make(name, parent=None, style=0, exstyle=0, x=0, y=0, w=0, h=0):
    """A window as CreateWindowExW makes one of probe.h's class: a WS_CHILD style makes it a child
    of `parent`; otherwise `parent` is its owner."""
    child = bool(style & WS_CHILD) or parent == HWND_MESSAGE
    if not style & WS_CHILD:
        style |= WS_CLIPSIBLINGS  # which CreateWindowExW adds to every window without WS_CHILD
    hwnd = desktop.create_window("ProbeWindow", name, parent=parent if child else None,
                                 owner=None if child else parent, rect=(x, y, x + w, y + h),
                                 style=style, exstyle=exstyle, proc=PROBE_PROC)
    name_window(hwnd, name)
    return hwnd


def probe_atom():
    return desktop.class_atom("ProbeWindow")


def fresh():
    """A fresh desktop for the next scenario (the last error 0 included)."""
    _state["tracing"] = False
    desktop.reset()
    _named.clear()
    _hit_answers.clear()
    set_last_error(0)


def stale():
    """The handle of a window that no longer exists: the invalid handle a caller is likely to hold."""
    h = desktop.create_window("Static", "", style=WS_POPUP)
    desktop.destroy_window(h)
    return h


def rect_text(h):
    r = wintypes.RECT()
    if user32.GetWindowRect(h, ctypes.byref(r)):
        return f"({r.left},{r.top},{r.right},{r.bottom})"
    return f"fails({last_error()})"


def order_text(parent=None):
    out = []
    c = user32.GetWindow(parent or user32.GetDesktopWindow(), 5)
    while c:
        if nm(c) != "other":
            out.append(nm(c))
        c = user32.GetWindow(c, 2)
    return " ".join(out) or "-"
