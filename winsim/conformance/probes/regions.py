"""Regions: CreateRoundRectRgn's edges as WindowFromPoint sees them, SetWindowRgn, DeleteObject."""
from ctypes import wintypes

from probe import (stale, TRACE_POS, WS_POPUP, WS_VISIBLE, fresh, gdi32, last_error, make, nm, report,
                   set_last_error, trace_start, trace_stop, user32)

POINTS = [
    ("square, left edge", 0, 0, 30), ("square, last column", 0, 98, 30), ("square, right edge", 0, 99, 30),
    ("square, last row", 0, 30, 58), ("square, bottom edge", 0, 30, 59), ("square, bottom right", 0, 99, 59),
    ("round, corner cut", 20, 1, 1), ("round, inside corner", 20, 8, 8), ("round, top middle", 20, 50, 0),
    ("round, last column", 20, 98, 30), ("round, right edge", 20, 99, 30),
    ("round, bottom right cut", 20, 97, 57),
]


def run():
    for name, ellipse, x, y in POINTS:
        fresh()
        make("under", None, WS_POPUP | WS_VISIBLE, 0, 50, 50, 300, 300)
        shaped = make("shaped", None, WS_POPUP | WS_VISIBLE, 0, 100, 100, 100, 60)
        user32.SetWindowRgn(shaped, gdi32.CreateRoundRectRgn(0, 0, 100, 60, ellipse, ellipse), False)
        report("WindowFromPoint", name, nm(user32.WindowFromPoint(wintypes.POINT(100 + x, 100 + y))))

    fresh()
    h = make("a", None, WS_POPUP | WS_VISIBLE, 0, 100, 100, 100, 60)
    free_rgn = gdi32.CreateRoundRectRgn(0, 0, 10, 10, 4, 4)
    report("CreateRoundRectRgn", "handle", "region" if free_rgn else "null")
    swapped = gdi32.CreateRoundRectRgn(10, 10, 0, 0, 4, 4)
    report("CreateRoundRectRgn", "corners given in reverse", "region" if swapped else "null")
    set_last_error(0)
    report("DeleteObject", "a region the caller owns", str(gdi32.DeleteObject(free_rgn)))
    report("DeleteObject", "the same region again", str(gdi32.DeleteObject(free_rgn)))
    report("DeleteObject", "NULL", str(gdi32.DeleteObject(None)))
    gdi32.DeleteObject(swapped)

    owned = gdi32.CreateRoundRectRgn(0, 0, 100, 60, 20, 20)
    set_last_error(0)
    trace_start(TRACE_POS)
    done = user32.SetWindowRgn(h, owned, True)
    report("SetWindowRgn", "a region, redraw", f"{done}, messages {trace_stop()}")
    trace_start(TRACE_POS)
    done = user32.SetWindowRgn(h, None, False)
    report("SetWindowRgn", "NULL removes it, no redraw", f"{done}, messages {trace_stop()}")
    set_last_error(0)
    spare = gdi32.CreateRoundRectRgn(0, 0, 10, 10, 0, 0)
    done = user32.SetWindowRgn(stale(), spare, False)
    report("SetWindowRgn", "invalid window", f"{done}, error {last_error()}")
    gdi32.DeleteObject(spare)
