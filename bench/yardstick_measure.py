"""What yardstick's measurements cost next to the same work written in plain Python with ctypes:
icon_metrics() with the live folder view (one CoCreateInstance, seven interface calls, six
releases, the label font and the DPI) and monitors() over three monitors.

Every figure is a ratio against a reference timed in the same run; the targets are informative
and the script exits 0 whether or not they are met. It stops with an error if the two sides
disagree.
"""

import ctypes
import os
import sys
import timeit

if os.environ.get("PYTHONHASHSEED") != "0":
    os.environ["PYTHONHASHSEED"] = "0"
    os.execv(sys.executable, [sys.executable, *sys.argv])

import winsim  # noqa: E402

winsim.install()  # before the module imports ctypes.wintypes

from ctypes import wintypes  # noqa: E402

from model.zeviz_model import yardstick  # noqa: E402

ROUNDS = 200
BATCH = 20
P, I = ctypes.c_void_p, ctypes.c_int


def vcall(ptr, index, argtypes, *args):
    vtbl = P.from_address(ptr.value).value
    return ctypes.WINFUNCTYPE(I, P, *argtypes)(P.from_address(vtbl + 8 * index).value)(ptr, *args)


def release(*ptrs):
    for p in ptrs:
        if p.value:
            vtbl = P.from_address(p.value).value
            ctypes.WINFUNCTYPE(ctypes.c_uint, P)(P.from_address(vtbl + 16).value)(p)


def plain_folder_view(ys):
    """The live-view path of icon_metrics as Python code with the same calls."""
    ctypes.windll.ole32.CoInitializeEx(None, 2)
    sw, disp, sp, sb, sv, fv = (P() for _ in range(6))
    try:
        by = ctypes.byref
        if ctypes.windll.ole32.CoCreateInstance(by(ys.CLSID_ShellWindows), None, 4, by(ys.IID_IShellWindows),
                                                by(sw)) != 0:
            return None
        loc, empty, hwnd = ys.VARIANT(), ys.VARIANT(), I(0)
        loc.vt = 3
        if vcall(sw, 15, (P, P, I, P, I, P), by(loc), by(empty), 8, by(hwnd), 1, by(disp)) or not disp:
            return None
        if vcall(disp, 0, (P, P), by(ys.IID_IServiceProvider), by(sp)):
            return None
        if vcall(sp, 3, (P, P, P), by(ys.SID_STopLevelBrowser), by(ys.IID_IShellBrowser), by(sb)):
            return None
        if vcall(sb, 15, (P,), by(sv)) or vcall(sv, 0, (P, P), by(ys.IID_IFolderView2), by(fv)):
            return None
        mode, size, pt = I(0), I(0), wintypes.POINT()
        if vcall(fv, 36, (P, P), by(mode), by(size)):
            return None
        if vcall(fv, 12, (P,), by(pt)):
            pt = wintypes.POINT(0, 0)
        return size.value, pt.x, pt.y
    finally:
        release(fv, sv, sb, sp, disp, sw)


def plain_icon_metrics(ys):
    lf = ys.LOGFONTW()
    ys.user32.SystemParametersInfoForDpi(31, ctypes.sizeof(lf), ctypes.byref(lf), 0, 96)
    px = max(9, min(28, abs(lf.lfHeight) or 12))
    got = plain_folder_view(ys)
    scale = (ys.user32.GetDpiForSystem() or 96) / 96.0
    size = max(16, min(256, got[0]))
    cell_w, cell_h = got[1] / scale, got[2] / scale
    if cell_w < size + 22 or cell_w > size * 4 + 120:
        cell_w = max(size + 22, size * 1.55 + 26.0)
    if cell_h < size + px * 2 + 18 or cell_h > size * 4 + 120:
        cell_h = max(size + px * 2 + 18, size + px * 2.6 + 20)
    return {"size": size, "cell_w": round(cell_w), "cell_h": round(cell_h), "font_px": px,
            "font_family": lf.lfFaceName or "Segoe UI", "font_weight": lf.lfWeight or 400, "live": True}


def plain_monitors(ys):
    out = []
    dpi_fn = ctypes.windll.shcore["GetDpiForMonitor"]
    dpi_fn.argtypes = [wintypes.HMONITOR, I, P, P]

    def cb(hmon, hdc, lprc, lparam):
        mi = ys.MONITORINFO()
        mi.cbSize = ctypes.sizeof(mi)
        if ys.user32.GetMonitorInfoW(hmon, ctypes.byref(mi)):
            dx, dy = ctypes.c_uint(0), ctypes.c_uint(0)
            dpi = dx.value if dpi_fn(hmon, 0, ctypes.byref(dx), ctypes.byref(dy)) == 0 and dx.value else 96
            r, w = mi.rcMonitor, mi.rcWork
            out.append({"x": r.left, "y": r.top, "w": r.right - r.left, "h": r.bottom - r.top, "wx": w.left,
                        "wy": w.top, "ww": w.right - w.left, "wh": w.bottom - w.top, "dpi": dpi,
                        "primary": bool(mi.dwFlags & 1)})
        return True

    ys.user32.EnumDisplayMonitors(None, None, ys.MONITORENUMPROC(cb), 0)
    out.sort(key=lambda m: (not m["primary"], m["x"], m["y"]))
    return out


def best_ns(pairs):
    best = {name: float("inf") for name in pairs}
    for r in range(ROUNDS):
        for name in (list(pairs) if r % 2 else list(pairs)[::-1]):
            desktop.clear_calls()
            t = timeit.timeit(pairs[name], number=BATCH)
            best[name] = min(best[name], t / BATCH * 1e9)
    return best


desktop = winsim.desktop()
desktop.reset()
desktop.set_system_dpi(144)
desktop.set_desktop_view(icon_size=48, spacing=(114, 141))
desktop.set_monitors([{"rect": (-1280, 0, 0, 1024), "dpi": 96},
                      {"rect": (0, 0, 2560, 1440), "primary": True, "dpi": 144},
                      {"rect": (2560, 0, 4480, 1080), "dpi": 120}])
ys = yardstick.Yardstick()
for native, plain in ((ys.icon_metrics, lambda: plain_icon_metrics(ys)), (ys.monitors, lambda: plain_monitors(ys))):
    if native() != plain():
        sys.exit(f"the two sides disagree: {native()} != {plain()}")
times = best_ns({"icon_metrics": ys.icon_metrics, "plain icon_metrics": lambda: plain_icon_metrics(ys),
                 "monitors": ys.monitors, "plain monitors": lambda: plain_monitors(ys)})
for name in ("icon_metrics", "monitors"):
    ratio = times[name] / times[f"plain {name}"]
    print(f"{name}: {times[name] / 1000:.1f} us, {ratio:.2f}x the same work in plain Python "
          f"({times[f'plain {name}'] / 1000:.1f} us; target at most 1.0x)")
