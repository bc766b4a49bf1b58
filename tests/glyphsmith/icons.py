"""Icons for the glyphsmith tests: pixels as lists of (r, g, b, a), made into winsim icons."""


def bgra(pixels):
    """The BGRA bytes of [(r, g, b, a), ...]."""
    return bytes(b for r, g, b_, a in pixels for b in (b_, g, r, a))


def solid(width, height, rgba):
    return [rgba] * (width * height)


def make_icon(desktop, width, height, pixels=None, mask=None):
    """A winsim icon from (r, g, b, a) pixels (None: monochrome) and a 0/1 mask (None: no mask)."""
    return desktop.make_icon(width, height, None if pixels is None else bgra(pixels),
                             None if mask is None else bytes(mask))


def gdi_calls(desktop):
    """The log's GDI calls, names only, in order."""
    names = {"GetIconInfo", "GetDC", "CreateCompatibleDC", "GetObjectW", "GetDIBits", "DeleteObject", "DeleteDC",
             "ReleaseDC", "DestroyIcon"}
    return [name for name, _ in desktop.calls() if name in names]


def nothing_alive(desktop):
    return desktop.gdi_objects() == {"icons": [], "bitmaps": [], "dcs": []}


def no_interface_alive(desktop):
    """Every COM object handed out since the reset has had its last reference released."""
    return all(o["destroyed"] or o["refs"] == 0 for o in desktop.com_objects())
