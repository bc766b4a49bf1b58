"""Yardstick's timed methods as an ordinary Python class.

The benchmark runs this file as the interpreter runs it and compiled by Cython into
build/bench-peer/. The class holds the very objects of a Yardstick instance (its declared user32,
its thread-local COM state, its records, callback prototype and identifier records, and its
constants), so every side makes the same system calls on the same state.
"""

import ctypes
from ctypes import wintypes


class YardstickPeer:
    SHARED = ("user32", "_tls", "GUID", "VARIANT", "MONITORINFO", "LOGFONTW", "MONITORENUMPROC",
              "CLSID_ShellWindows", "IID_IShellWindows", "IID_IServiceProvider", "SID_STopLevelBrowser",
              "IID_IShellBrowser", "IID_IFolderView2", "SPI_GETICONTITLELOGFONT", "MONITORINFOF_PRIMARY",
              "DEFAULT_ICON")

    def __init__(self, native):
        for name in self.SHARED:
            setattr(self, name, getattr(native, name))

    def _com_init(self):
        if getattr(self._tls, "com", False):
            return
        try:
            ctypes.windll.ole32.CoInitializeEx(None, 2)
        except Exception:
            pass
        self._tls.com = True

    @staticmethod
    def _vcall(ptr, index, argtypes, *args):
        if not ptr or not getattr(ptr, "value", ptr):
            raise ValueError("NULL interface pointer")
        vtbl = ctypes.cast(ptr, ctypes.POINTER(ctypes.c_void_p))[0]
        fn = ctypes.WINFUNCTYPE(ctypes.c_int, ctypes.c_void_p, *argtypes)(
            ctypes.cast(vtbl, ctypes.POINTER(ctypes.c_void_p))[index])
        return fn(ptr, *args)

    def _release(self, *ptrs):
        for p in ptrs:
            if not p or not p.value:
                continue
            try:
                vtbl = ctypes.cast(p, ctypes.POINTER(ctypes.c_void_p))[0]
                ctypes.WINFUNCTYPE(ctypes.c_uint, ctypes.c_void_p)(
                    ctypes.cast(vtbl, ctypes.POINTER(ctypes.c_void_p))[2])(p)
            except Exception:
                pass

    def system_dpi(self):
        try:
            d = int(self.user32.GetDpiForSystem())
            return d if d else 96
        except Exception:
            return 96

    def _folder_view_metrics(self):
        self._com_init()
        ole32 = ctypes.windll.ole32
        sw, disp, sp, sb, sv, fv = (ctypes.c_void_p() for _ in range(6))
        try:
            if ole32.CoCreateInstance(ctypes.byref(self.CLSID_ShellWindows), None, 4,
                                      ctypes.byref(self.IID_IShellWindows), ctypes.byref(sw)) != 0:
                return None
            loc = self.VARIANT()
            loc.vt = 3
            empty = self.VARIANT()
            hwnd = ctypes.c_int(0)
            P, I = ctypes.c_void_p, ctypes.c_int
            if self._vcall(sw, 15, (P, P, I, P, I, P), ctypes.byref(loc), ctypes.byref(empty), 8,
                           ctypes.byref(hwnd), 1, ctypes.byref(disp)) != 0 or not disp:
                return None
            if self._vcall(disp, 0, (P, P), ctypes.byref(self.IID_IServiceProvider), ctypes.byref(sp)) != 0:
                return None
            if self._vcall(sp, 3, (P, P, P), ctypes.byref(self.SID_STopLevelBrowser),
                           ctypes.byref(self.IID_IShellBrowser), ctypes.byref(sb)) != 0:
                return None
            if self._vcall(sb, 15, (P,), ctypes.byref(sv)) != 0:
                return None
            if self._vcall(sv, 0, (P, P), ctypes.byref(self.IID_IFolderView2), ctypes.byref(fv)) != 0:
                return None
            mode = ctypes.c_int(0)
            size = ctypes.c_int(0)
            if self._vcall(fv, 36, (P, P), ctypes.byref(mode), ctypes.byref(size)) != 0:
                return None
            pt = wintypes.POINT()
            if self._vcall(fv, 12, (P,), ctypes.byref(pt)) != 0:
                pt = wintypes.POINT(0, 0)
            return (int(size.value), int(pt.x), int(pt.y))
        except Exception:
            return None
        finally:
            self._release(fv, sv, sb, sp, disp, sw)

    def _registry_icon_size(self):
        try:
            import winreg
            key = winreg.OpenKey(winreg.HKEY_CURRENT_USER,
                                 "Software\\Microsoft\\Windows\\Shell\\Bags\\1\\Desktop", 0, winreg.KEY_READ)
            try:
                value, _ = winreg.QueryValueEx(key, "IconSize")
                return int(value)
            finally:
                winreg.CloseKey(key)
        except Exception:
            return self.DEFAULT_ICON

    def label_font(self):
        try:
            lf = self.LOGFONTW()
            fn = getattr(self.user32, "SystemParametersInfoForDpi", None)
            if fn is None or not fn(self.SPI_GETICONTITLELOGFONT, ctypes.sizeof(self.LOGFONTW),
                                    ctypes.byref(lf), 0, 96):
                return ("Segoe UI", 12, 400)
            px = abs(int(lf.lfHeight)) or 12
            return (lf.lfFaceName or "Segoe UI", max(9, min(28, px)), int(lf.lfWeight) or 400)
        except Exception:
            return ("Segoe UI", 12, 400)

    def icon_metrics(self):
        family, font_px, weight = self.label_font()
        got = self._folder_view_metrics()
        scale = self.system_dpi() / 96.0
        if got is not None and got[0] > 0:
            size = got[0]
            cell_w = got[1] / scale if got[1] > 0 else 0
            cell_h = got[2] / scale if got[2] > 0 else 0
            live = True
        else:
            size = self._registry_icon_size()
            cell_w = cell_h = 0
            live = False
        size = max(16, min(256, int(size)))
        min_w = size + 22
        min_h = size + font_px * 2 + 18
        if cell_w < min_w or cell_w > size * 4 + 120:
            cell_w = max(min_w, size * 1.55 + 26.0)
        if cell_h < min_h or cell_h > size * 4 + 120:
            cell_h = max(min_h, size + font_px * 2.6 + 20)
        return {"size": size, "cell_w": round(cell_w), "cell_h": round(cell_h), "font_px": font_px,
                "font_family": family, "font_weight": weight, "live": live}

    def monitors(self):
        out = []
        try:
            dpi_fn = ctypes.windll.shcore["GetDpiForMonitor"]
            dpi_fn.argtypes = [wintypes.HMONITOR, ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p]
            dpi_fn.restype = ctypes.c_int
        except Exception:
            dpi_fn = None

        def _cb(hmon, hdc, lprc, lparam):
            try:
                mi = self.MONITORINFO()
                mi.cbSize = ctypes.sizeof(self.MONITORINFO)
                if not self.user32.GetMonitorInfoW(hmon, ctypes.byref(mi)):
                    return True
                dpi = 96
                if dpi_fn is not None:
                    dx, dy = ctypes.c_uint(0), ctypes.c_uint(0)
                    if dpi_fn(hmon, 0, ctypes.byref(dx), ctypes.byref(dy)) == 0 and dx.value:
                        dpi = dx.value
                out.append({"x": mi.rcMonitor.left, "y": mi.rcMonitor.top,
                            "w": mi.rcMonitor.right - mi.rcMonitor.left,
                            "h": mi.rcMonitor.bottom - mi.rcMonitor.top,
                            "wx": mi.rcWork.left, "wy": mi.rcWork.top,
                            "ww": mi.rcWork.right - mi.rcWork.left, "wh": mi.rcWork.bottom - mi.rcWork.top,
                            "dpi": dpi, "primary": bool(mi.dwFlags & self.MONITORINFOF_PRIMARY)})
            except Exception:
                pass
            return True
        try:
            self.user32.EnumDisplayMonitors(None, None, self.MONITORENUMPROC(_cb), 0)
        except Exception:
            pass
        if not out:
            w = self.user32.GetSystemMetrics(0) or 1920
            h = self.user32.GetSystemMetrics(1) or 1080
            out.append({"x": 0, "y": 0, "w": w, "h": h, "wx": 0, "wy": 0, "ww": w, "wh": h - 48,
                        "dpi": 96, "primary": True})
        out.sort(key=lambda m: (not m["primary"], m["x"], m["y"]))
        return out
