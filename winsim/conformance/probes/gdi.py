"""Icons, bitmaps and device contexts, and the drive types: GetIconInfo, DestroyIcon, GetObjectW,
GetDIBits, DeleteObject, GetDC, ReleaseDC, CreateCompatibleDC, DeleteDC, GetDriveTypeW."""
import ctypes
from ctypes import wintypes

from probe import BITMAP, ICONINFO, desktop, fresh, gdi32, kernel32, report, user32


class BITMAPINFOHEADER(ctypes.Structure):
    _fields_ = [("biSize", wintypes.DWORD), ("biWidth", wintypes.LONG), ("biHeight", wintypes.LONG),
                ("biPlanes", wintypes.WORD), ("biBitCount", wintypes.WORD), ("biCompression", wintypes.DWORD),
                ("biSizeImage", wintypes.DWORD), ("biXPelsPerMeter", wintypes.LONG),
                ("biYPelsPerMeter", wintypes.LONG), ("biClrUsed", wintypes.DWORD), ("biClrImportant", wintypes.DWORD)]


user32.GetDC.restype, user32.GetDC.argtypes = ctypes.c_void_p, [ctypes.c_void_p]
user32.ReleaseDC.restype, user32.ReleaseDC.argtypes = ctypes.c_int, [ctypes.c_void_p, ctypes.c_void_p]
gdi32.GetDIBits.restype = ctypes.c_int
gdi32.GetDIBits.argtypes = [ctypes.c_void_p, ctypes.c_void_p, wintypes.UINT, wintypes.UINT, ctypes.c_void_p,
                            ctypes.c_void_p, wintypes.UINT]
gdi32.CreateCompatibleDC.restype, gdi32.CreateCompatibleDC.argtypes = ctypes.c_void_p, [ctypes.c_void_p]
gdi32.DeleteDC.restype, gdi32.DeleteDC.argtypes = wintypes.BOOL, [ctypes.c_void_p]
kernel32.GetDriveTypeW.restype, kernel32.GetDriveTypeW.argtypes = wintypes.UINT, [ctypes.c_wchar_p]


def make_icon(colour):
    """probe.h's make_icon: 16x16, pixel i = (i, 2i, 3i, 255) as B,G,R,A, AND mask 0."""
    if colour:
        bgra = bytes(b for i in range(256) for b in (i, (2 * i) & 0xFF, (3 * i) & 0xFF, 255))
        return desktop.make_icon(16, 16, bgra, bytes(256))
    return desktop.make_icon(16, 16, None, bytes(512))


def describe_bitmap(b):
    if not b:
        return "null"
    bm = BITMAP()
    if gdi32.GetObjectW(b, ctypes.sizeof(bm), ctypes.byref(bm)) != ctypes.sizeof(bm):
        return "unreadable"
    return f"{bm.bmWidth}x{bm.bmHeight} {bm.bmBitsPixel}bpp"


def run():
    fresh()
    icon = make_icon(True)
    ii = ICONINFO()
    r = user32.GetIconInfo(icon, ctypes.byref(ii))
    report("GetIconInfo", "a colour icon", f"{r}, icon {ii.fIcon}, hotspot {ii.xHotspot},{ii.yHotspot}, "
           f"mask {describe_bitmap(ii.hbmMask)}, colour {describe_bitmap(ii.hbmColor)}")
    report("GetObjectW", "the size a bitmap needs", str(gdi32.GetObjectW(ii.hbmColor, 0, None)))

    screen = user32.GetDC(None)
    report("GetDC", "the screen", "context" if screen else "null")
    header = BITMAPINFOHEADER(ctypes.sizeof(BITMAPINFOHEADER), 16, -16, 1, 32, 0)
    info = ctypes.create_string_buffer(bytes(header) + bytes(16), ctypes.sizeof(header) + 16)
    pixels = ctypes.create_string_buffer(b"\xEE" * 1024, 1024)
    lines = gdi32.GetDIBits(screen, ii.hbmColor, 0, 16, pixels, info, 0)
    p = pixels.raw
    report("GetDIBits", "a 32-bit icon picture, top-down",
           f"{lines}, pixel 0 {p[0]},{p[1]},{p[2]},{p[3]}, pixel 17 {p[68]},{p[69]},{p[70]},{p[71]}")
    for name, bitmap in (("the header of a 32-bit icon picture", ii.hbmColor), ("the header of an icon mask",
                                                                             ii.hbmMask)):
        h = BITMAPINFOHEADER.from_buffer_copy(b"\x55" * ctypes.sizeof(BITMAPINFOHEADER))
        h.biSize, h.biBitCount = ctypes.sizeof(h), 0
        lines = gdi32.GetDIBits(screen, bitmap, 0, 0, None, ctypes.byref(h), 0)
        report("GetDIBits", name, f"{lines}, {h.biWidth}x{h.biHeight}, planes {h.biPlanes}, {h.biBitCount} bits, "
               f"compression {h.biCompression}, image {h.biSizeImage} bytes, rest {h.biXPelsPerMeter} "
               f"{h.biYPelsPerMeter} {h.biClrUsed} {h.biClrImportant}")
    pixels = ctypes.create_string_buffer(b"\xEE" * 1024, 1024)
    lines = gdi32.GetDIBits(screen, ii.hbmColor, 4, 4, pixels, info, 0)
    p = pixels.raw
    report("GetDIBits", "four lines from line 4, top-down",
           f"{lines}, rows {p[0] // 16} {p[64] // 16} {p[128] // 16} {p[192] // 16}")
    report("ReleaseDC", "the screen's context", str(user32.ReleaseDC(None, screen)))
    report("DeleteObject", "the bitmaps GetIconInfo made",
           f"{gdi32.DeleteObject(ii.hbmMask)} {gdi32.DeleteObject(ii.hbmColor)}")
    report("DestroyIcon", "an icon", str(user32.DestroyIcon(icon)))

    icon = make_icon(False)
    r = user32.GetIconInfo(icon, ctypes.byref(ii))
    report("GetIconInfo", "a monochrome icon",
           f"{r}, mask {describe_bitmap(ii.hbmMask)}, colour {describe_bitmap(ii.hbmColor)}")
    gdi32.DeleteObject(ii.hbmMask)
    user32.DestroyIcon(icon)

    memory = gdi32.CreateCompatibleDC(None)
    report("CreateCompatibleDC", "of the screen", "context" if memory else "null")
    report("DeleteDC", "a memory context", str(gdi32.DeleteDC(memory)))

    desktop.set_drive_type("C:\\", 3)  # the system drive, fixed
    for name, root in (("C:\\", "C:\\"), ("c:\\ in lower case", "c:\\"), ("a drive that is not there", "Q:\\"),
                       ("a folder, not a root", "C:\\windows\\")):
        report("GetDriveTypeW", name, str(kernel32.GetDriveTypeW(root)))
    report("GetDriveTypeW", "NULL, the current directory on C:", str(kernel32.GetDriveTypeW(None)))
    report("GetDriveTypeW", "\\, the root of the current directory", str(kernel32.GetDriveTypeW("\\")))
    report("GetDriveTypeW", "\\\\?\\C:\\", str(kernel32.GetDriveTypeW("\\\\?\\C:\\")))
