"""The shell's icons, as the modules ask for them: SHGetFileInfoW (the system image list's index,
a large icon), SHGetImageList's jumbo list with IImageList::GetIcon, and ExtractIconExW. The
folder is one that exists on the host; the icon file is one the probe registers icons for."""
import ctypes
import os
import tempfile
from ctypes import wintypes

from probe import BITMAP, GUID, ICONINFO, desktop, fresh, gdi32, hexa, ole32, report, user32

SHGFI_ICON, SHGFI_LARGEICON, SHGFI_SYSICONINDEX = 0x100, 0x0, 0x4000
SHIL_JUMBO, ILD_TRANSPARENT = 4, 0x1
IID_IMAGE_LIST = "46EB5926-582E-4017-9FDF-E8998DAA0950"


class SHFILEINFOW(ctypes.Structure):
    _fields_ = [("hIcon", ctypes.c_void_p), ("iIcon", ctypes.c_int), ("dwAttributes", wintypes.DWORD),
                ("szDisplayName", ctypes.c_wchar * 260), ("szTypeName", ctypes.c_wchar * 80)]


shell32 = ctypes.WinDLL("shell32", use_last_error=True)
shell32.SHGetFileInfoW.restype = ctypes.c_size_t
shell32.SHGetFileInfoW.argtypes = [wintypes.LPCWSTR, wintypes.DWORD, ctypes.POINTER(SHFILEINFOW), wintypes.UINT,
                                   wintypes.UINT]
shell32.SHGetImageList.restype = ctypes.c_int32
shell32.SHGetImageList.argtypes = [ctypes.c_int, ctypes.POINTER(GUID), ctypes.POINTER(ctypes.c_void_p)]
shell32.ExtractIconExW.restype = wintypes.UINT
shell32.ExtractIconExW.argtypes = [wintypes.LPCWSTR, ctypes.c_int, ctypes.POINTER(ctypes.c_void_p),
                                   ctypes.POINTER(ctypes.c_void_p), wintypes.UINT]

# IImageList's entries: Release at 2, GetIcon at 10.
RELEASE = ctypes.WINFUNCTYPE(wintypes.ULONG, ctypes.c_void_p)
GET_ICON = ctypes.WINFUNCTYPE(ctypes.c_int32, ctypes.c_void_p, ctypes.c_int, wintypes.UINT,
                              ctypes.POINTER(ctypes.c_void_p))


def method(obj, index, prototype):
    table = ctypes.cast(ctypes.c_void_p.from_address(obj).value, ctypes.POINTER(ctypes.c_void_p))
    return prototype(table[index])


def icon_size(icon):
    ii = ICONINFO()
    if not icon or not user32.GetIconInfo(icon, ctypes.byref(ii)):
        return "none"
    bm = BITMAP()
    gdi32.GetObjectW(ii.hbmColor or ii.hbmMask, ctypes.sizeof(bm), ctypes.byref(bm))
    gdi32.DeleteObject(ii.hbmMask)
    if ii.hbmColor:
        gdi32.DeleteObject(ii.hbmColor)
    return f"{bm.bmWidth}x{bm.bmHeight}"


def run():
    fresh()
    ole32.CoInitializeEx(None, 2)
    with tempfile.TemporaryDirectory() as folder:
        probe_icons(folder)


def probe_icons(folder):
    sfi = SHFILEINFOW(iIcon=-7)
    listed = shell32.SHGetFileInfoW(folder, 0, ctypes.byref(sfi), ctypes.sizeof(sfi), SHGFI_SYSICONINDEX)
    report("SHGetFileInfoW", "SHGFI_SYSICONINDEX of a folder",
           f"{'image list' if listed else '0'}, index set {int(sfi.iIcon >= 0)}")
    index = sfi.iIcon
    sfi = SHFILEINFOW()
    r = shell32.SHGetFileInfoW(folder, 0, ctypes.byref(sfi), ctypes.sizeof(sfi), SHGFI_ICON | SHGFI_LARGEICON)
    report("SHGetFileInfoW", "SHGFI_ICON | SHGFI_LARGEICON of a folder", f"{r}, icon {icon_size(sfi.hIcon)}")
    if sfi.hIcon:
        user32.DestroyIcon(sfi.hIcon)
    sfi = SHFILEINFOW()
    r = shell32.SHGetFileInfoW(os.path.join(folder, "no-such-file.txt"), 0, ctypes.byref(sfi), ctypes.sizeof(sfi),
                               SHGFI_SYSICONINDEX)
    report("SHGetFileInfoW", "SHGFI_SYSICONINDEX of a path that does not exist", str(r))

    jumbo = ctypes.c_void_p()
    iid = GUID.parse(IID_IMAGE_LIST)
    hr = shell32.SHGetImageList(SHIL_JUMBO, ctypes.byref(iid), ctypes.byref(jumbo))
    report("SHGetImageList", "SHIL_JUMBO", f"{hexa(hr & 0xFFFFFFFF)}, {'list' if jumbo.value else 'null'}")
    if jumbo.value:
        icon = ctypes.c_void_p()
        hr = method(jumbo.value, 10, GET_ICON)(jumbo.value, index, ILD_TRANSPARENT, ctypes.byref(icon))
        report("SHGetImageList", "the jumbo list's GetIcon of the folder's index",
               f"{hexa(hr & 0xFFFFFFFF)}, icon {'handle' if icon.value else 'null'}")
        if icon.value:
            user32.DestroyIcon(icon)
        method(jumbo.value, 2, RELEASE)(jumbo.value)
    none = ctypes.c_void_p(1)
    hr = shell32.SHGetImageList(99, ctypes.byref(iid), ctypes.byref(none))
    report("SHGetImageList", "a list that does not exist", f"{hexa(hr & 0xFFFFFFFF)}, {'set' if none.value else 'null'}")

    library = os.path.join(folder, "icons.dll")
    open(library, "wb").close()
    for resource in (1, 2):
        desktop.add_file_icon(library, 32, bytes(32 * 32 * 4), resource_id=resource)
    count = shell32.ExtractIconExW(library, -1, None, None, 0)
    report("ExtractIconExW", "the count of a file with icons", f"above 0 {int(0 < count < 0xFFFFFFFF)}")
    large = ctypes.c_void_p()
    got = shell32.ExtractIconExW(library, 0, ctypes.byref(large), None, 1)
    report("ExtractIconExW", "the first large icon", f"{got}, icon {'handle' if large.value else 'null'}")
    if large.value:
        user32.DestroyIcon(large)
    plain = os.path.join(folder, "win.ini")
    open(plain, "w").close()
    large = ctypes.c_void_p()
    got = shell32.ExtractIconExW(plain, 0, ctypes.byref(large), None, 1)
    report("ExtractIconExW", "a file without icons", f"{got}, icon {'handle' if large.value else 'null'}")
