"""Files through the shell: SHFileOperationW's FO_DELETE into the recycle bin (with the flags the
modules pass) and SHObjectProperties. The items live in a folder of their own, which winsim's
recycle folder sits beside."""
import ctypes
import os
import shutil
import tempfile
from ctypes import wintypes

from probe import desktop, fresh, last_error, report, set_last_error

FO_DELETE, SHOP_FILEPATH = 3, 2
FLAGS = 0x40 | 0x400 | 0x10 | 0x4  # FOF_ALLOWUNDO | FOF_NOERRORUI | FOF_NOCONFIRMATION | FOF_SILENT


class SHFILEOPSTRUCTW(ctypes.Structure):
    _fields_ = [("hwnd", wintypes.HWND), ("wFunc", wintypes.UINT), ("pFrom", ctypes.c_void_p),
                ("pTo", wintypes.LPCWSTR), ("fFlags", ctypes.c_ushort), ("fAnyOperationsAborted", wintypes.BOOL),
                ("hNameMappings", ctypes.c_void_p), ("lpszProgressTitle", wintypes.LPCWSTR)]


shell32 = ctypes.WinDLL("shell32", use_last_error=True)
shell32.SHFileOperationW.restype = ctypes.c_int
shell32.SHFileOperationW.argtypes = [ctypes.POINTER(SHFILEOPSTRUCTW)]
shell32.SHObjectProperties.restype = wintypes.BOOL
shell32.SHObjectProperties.argtypes = [wintypes.HWND, wintypes.DWORD, wintypes.LPCWSTR, wintypes.LPCWSTR]


def run():
    fresh()
    base = tempfile.mkdtemp(prefix="probe-files-")
    folder = os.path.join(base, "items")
    os.mkdir(folder)
    desktop.set_recycle_folder(os.path.join(base, "bin"))
    try:
        probe_files(folder)
    finally:
        shutil.rmtree(base)


def probe_files(folder):
    def path(name):
        return os.path.join(folder, name)

    def make_file(name):
        open(path(name), "w").close()

    def gone(name):
        return int(not os.path.exists(path(name)))

    def delete(*names):
        items = ctypes.create_unicode_buffer("".join(path(n) + "\0" for n in names) + "\0")
        op = SHFILEOPSTRUCTW(wFunc=FO_DELETE, pFrom=ctypes.addressof(items), fFlags=FLAGS, fAnyOperationsAborted=7)
        r = shell32.SHFileOperationW(ctypes.byref(op))
        return f"{r:#x}" if r else "0", op.fAnyOperationsAborted

    make_file("a.txt")
    r, aborted = delete("a.txt")
    report("SHFileOperationW", "FO_DELETE of a file", f"{r}, aborted {aborted}, gone {gone('a.txt')}")
    r, aborted = delete("a.txt")
    report("SHFileOperationW", "FO_DELETE of a missing file", f"{r}, aborted {aborted}")
    os.mkdir(path("sub"))
    make_file(os.path.join("sub", "b.txt"))
    r, aborted = delete("sub")
    report("SHFileOperationW", "FO_DELETE of a folder with a file in it", f"{r}, aborted {aborted}, gone {gone('sub')}")
    make_file("c.txt")
    make_file("d.txt")
    r, aborted = delete("c.txt", "missing.txt", "d.txt")
    report("SHFileOperationW", "FO_DELETE of three items, the second missing",
           f"{r}, aborted {aborted}, gone {gone('c.txt')} {gone('d.txt')}")

    set_last_error(0)
    shown = shell32.SHObjectProperties(None, SHOP_FILEPATH, folder, None)
    report("SHObjectProperties", "SHOP_FILEPATH of a folder", f"{shown}, error {last_error()}")
    set_last_error(0)
    shown = shell32.SHObjectProperties(None, SHOP_FILEPATH, path("missing.txt"), None)
    report("SHObjectProperties", "SHOP_FILEPATH of a file that does not exist", f"{shown}, error {last_error()}")
