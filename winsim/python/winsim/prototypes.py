"""The Win32 declarations that winsim's own tests and its conformance probes call through, as a
module declares them."""
import ctypes
from ctypes import wintypes

HWND, UINT, INT, BOOL, DWORD = wintypes.HWND, wintypes.UINT, ctypes.c_int, wintypes.BOOL, wintypes.DWORD
WPARAM, LPARAM, LRESULT = wintypes.WPARAM, wintypes.LPARAM, ctypes.c_ssize_t
WNDENUMPROC = ctypes.WINFUNCTYPE(BOOL, HWND, LPARAM)


class WINDOWPOS(ctypes.Structure):
    _fields_ = [("hwnd", HWND), ("hwndInsertAfter", HWND), ("x", INT), ("y", INT), ("cx", INT),
                ("cy", INT), ("flags", UINT)]


class STYLESTRUCT(ctypes.Structure):
    _fields_ = [("styleOld", DWORD), ("styleNew", DWORD)]


USER32 = {
    "GetDesktopWindow": (HWND, []),
    "FindWindowW": (HWND, [ctypes.c_void_p, ctypes.c_void_p]),
    "FindWindowExW": (HWND, [HWND, HWND, ctypes.c_void_p, ctypes.c_void_p]),
    "EnumWindows": (BOOL, [WNDENUMPROC, LPARAM]),
    "EnumChildWindows": (BOOL, [HWND, WNDENUMPROC, LPARAM]),
    "GetWindow": (HWND, [HWND, UINT]),
    "GetParent": (HWND, [HWND]),
    "GetAncestor": (HWND, [HWND, UINT]),
    "SetParent": (HWND, [HWND, HWND]),
    "IsWindow": (BOOL, [HWND]),
    "IsWindowVisible": (BOOL, [HWND]),
    "IsIconic": (BOOL, [HWND]),
    "GetWindowThreadProcessId": (DWORD, [HWND, ctypes.POINTER(DWORD)]),
    "WindowFromPoint": (HWND, [wintypes.POINT]),
    "SetWindowPos": (BOOL, [HWND, HWND, INT, INT, INT, INT, UINT]),
    "GetWindowRect": (BOOL, [HWND, ctypes.POINTER(wintypes.RECT)]),
    "ShowWindow": (BOOL, [HWND, INT]),
    "ShowWindowAsync": (BOOL, [HWND, INT]),
    "ScreenToClient": (BOOL, [HWND, ctypes.POINTER(wintypes.POINT)]),
    "GetCursorPos": (BOOL, [ctypes.POINTER(wintypes.POINT)]),
    "SetWindowRgn": (INT, [HWND, wintypes.HRGN, BOOL]),
    "GetDpiForWindow": (UINT, [HWND]),
    "GetWindowLongPtrW": (ctypes.c_ssize_t, [HWND, INT]),
    "SetWindowLongPtrW": (ctypes.c_ssize_t, [HWND, INT, ctypes.c_ssize_t]),
    "GetWindowLongW": (wintypes.LONG, [HWND, INT]),
    "SetWindowLongW": (wintypes.LONG, [HWND, INT, wintypes.LONG]),
    "CallWindowProcW": (LRESULT, [ctypes.c_void_p, HWND, UINT, WPARAM, LPARAM]),
    "DefWindowProcW": (LRESULT, [HWND, UINT, WPARAM, LPARAM]),
    "AttachThreadInput": (BOOL, [DWORD, DWORD, BOOL]),
}
GDI32 = {
    "CreateRoundRectRgn": (wintypes.HRGN, [INT] * 6),
    "DeleteObject": (BOOL, [ctypes.c_void_p]),
}


def declare(lib, protos):
    """Declares each function of `protos` ({name: (restype, argtypes)}) on `lib`; returns `lib`."""
    for name, (restype, argtypes) in protos.items():
        function = getattr(lib, name)
        function.restype, function.argtypes = restype, argtypes
    return lib
