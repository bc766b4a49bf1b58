"""Glyphsmith's icon request and picture steps as an ordinary Python class.

The benchmarks run this file as the interpreter runs it and compiled by Cython into
build/bench-peer/. The class holds the very objects of a Glyphsmith instance (its cache folder,
memory cache and placeholders, its thread-local COM state, its declared libraries, records,
interface identifier and constants), so every side makes the same system calls on the same state
and a request served by one side is found in memory by the others.
"""

import base64
import ctypes
import hashlib
import io
import os
import threading
from ctypes import wintypes

from PIL import Image, ImageDraw


class GlyphsmithPeer:
    SHARED = ("CACHE_VERSION", "ICON_PX", "SHGFI_ICON", "SHGFI_LARGEICON", "SHGFI_SYSICONINDEX",
              "FILE_ATTRIBUTE_NORMAL", "DIB_RGB_COLORS", "SHIL_JUMBO", "ILD_TRANSPARENT",
              "cache_dir", "_mem", "_fallback_cache", "_tls", "user32", "shell32", "gdi32",
              "GUID", "SHFILEINFOW", "ICONINFO", "BITMAP", "BITMAPINFOHEADER", "BITMAPINFO", "IID_IImageList")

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

    def get_data_uri(self, path, px=None):
        px = int(px or self.ICON_PX)
        try:
            if not path:
                return self._fallback("file", px)
            self._com_init()
            path = os.path.normpath(path)
            norm = os.path.normcase(os.path.abspath(path))
            if not os.path.exists(path):
                return self._fallback("missing", px)
            try:
                mtime = int(os.path.getmtime(path))
            except Exception:
                mtime = 0
            key = hashlib.md5(f"{self.CACHE_VERSION}|{px}|{norm}|{mtime}".encode("utf-8")).hexdigest()
            uri = self._mem.get(key)
            if uri is not None:
                return uri
            disk = os.path.join(self.cache_dir, key + ".png")
            if os.path.isfile(disk):
                uri = self._png_file_to_uri(disk)
                if uri:
                    self._mem[key] = uri
                    return uri
            img = self._finalize(self._extract_image(path), px)
            if not self._nonblank(img):
                return self._fallback("folder" if os.path.isdir(path) else "file", px)
            png = self._image_to_png_bytes(img)
            tmp = f"{disk}.{os.getpid()}.{threading.get_ident()}.tmp"
            try:
                with open(tmp, "wb") as f:
                    f.write(png)
                os.replace(tmp, disk)
            except Exception:
                try:
                    os.remove(tmp)
                except Exception:
                    pass
            uri = "data:image/png;base64," + base64.b64encode(png).decode("ascii")
            self._mem[key] = uri
            if len(self._mem) > 4000:
                self._mem.clear()
            return uri
        except Exception:
            return self._fallback("file", px)

    def _extract_image(self, path):
        if path.lower().endswith(".url"):
            img = self._extract_url_icon(path)
            if self._nonblank(img):
                return img
        img = self._extract_jumbo(path)
        if self._nonblank(img):
            return img
        img2 = self._extract_shgfi_large(path)
        if self._nonblank(img2):
            return img2
        return img if img is not None else img2

    @staticmethod
    def _nonblank(img):
        if img is None:
            return False
        try:
            if img.mode != "RGBA":
                return True
            _, hi = img.getchannel("A").getextrema()
            return hi > 16
        except Exception:
            return True

    def _extract_jumbo(self, path):
        try:
            shfi = self.SHFILEINFOW()
            res = self.shell32.SHGetFileInfoW(path, self.FILE_ATTRIBUTE_NORMAL, ctypes.byref(shfi),
                                              ctypes.sizeof(shfi), self.SHGFI_SYSICONINDEX)
            if not res:
                return None
            piml = ctypes.c_void_p()
            hr = self.shell32.SHGetImageList(self.SHIL_JUMBO, ctypes.byref(self.IID_IImageList),
                                             ctypes.byref(piml))
            if hr != 0 or not piml:
                return None
            try:
                vtbl = ctypes.cast(piml, ctypes.POINTER(ctypes.POINTER(ctypes.c_void_p))).contents
                GetIcon = ctypes.WINFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_int, ctypes.c_uint,
                                             ctypes.POINTER(wintypes.HICON))(vtbl[10])
                hicon = wintypes.HICON()
                hr = GetIcon(piml, shfi.iIcon, self.ILD_TRANSPARENT, ctypes.byref(hicon))
                if hr != 0 or not hicon:
                    return None
                try:
                    return self._hicon_to_image(hicon)
                finally:
                    try:
                        self.user32.DestroyIcon(hicon)
                    except Exception:
                        pass
            finally:
                try:
                    Release = ctypes.WINFUNCTYPE(wintypes.ULONG, ctypes.c_void_p)(vtbl[2])
                    Release(piml)
                except Exception:
                    pass
        except Exception:
            return None

    def _extract_shgfi_large(self, path):
        shfi = self.SHFILEINFOW()
        res = self.shell32.SHGetFileInfoW(path, self.FILE_ATTRIBUTE_NORMAL, ctypes.byref(shfi),
                                          ctypes.sizeof(shfi), self.SHGFI_ICON | self.SHGFI_LARGEICON)
        if not res or not shfi.hIcon:
            return None
        try:
            return self._hicon_to_image(shfi.hIcon)
        finally:
            try:
                self.user32.DestroyIcon(shfi.hIcon)
            except Exception:
                pass

    def _extract_url_icon(self, path):
        icon_file = None
        idx = 0
        try:
            with open(path, "r", encoding="utf-8", errors="replace") as f:
                for line in f:
                    s = line.strip()
                    low = s.lower()
                    if low.startswith("iconfile="):
                        icon_file = s.split("=", 1)[1].strip()
                    elif low.startswith("iconindex="):
                        try:
                            idx = int(s.split("=", 1)[1].strip())
                        except Exception:
                            idx = 0
        except Exception:
            return None
        if not icon_file:
            return None
        icon_file = os.path.expandvars(icon_file)
        if not os.path.isfile(icon_file):
            return None
        return self._extract_from_iconfile(icon_file, idx)

    def _extract_from_iconfile(self, icon_file, idx):
        if icon_file.lower().endswith(".ico"):
            try:
                im = Image.open(icon_file)
                try:
                    sizes = list(im.ico.sizes())
                    if sizes:
                        big = max(sizes, key=lambda s: s[0] * s[1])
                        im = im.ico.getimage(big)
                except Exception:
                    pass
                return im.convert("RGBA")
            except Exception:
                pass
        try:
            large = wintypes.HICON()
            n = self.shell32.ExtractIconExW(icon_file, idx, ctypes.byref(large), None, 1)
            if n == 0 or not large:
                return None
            try:
                return self._hicon_to_image(large)
            finally:
                try:
                    self.user32.DestroyIcon(large)
                except Exception:
                    pass
        except Exception:
            return None

    def _hicon_to_image(self, hicon):
        ii = self.ICONINFO()
        if not self.user32.GetIconInfo(hicon, ctypes.byref(ii)):
            return None
        hbm_color = ii.hbmColor
        hbm_mask = ii.hbmMask
        hdc = self.user32.GetDC(0)
        memdc = self.gdi32.CreateCompatibleDC(hdc)
        try:
            bm = self.BITMAP()
            self.gdi32.GetObjectW(hbm_color, ctypes.sizeof(bm), ctypes.byref(bm))
            w, h = int(bm.bmWidth), int(bm.bmHeight)
            if w <= 0 or h <= 0:
                return None
            color = self._read_dib(memdc, hbm_color, w, h)
            if color is None:
                return None
            img = Image.frombytes("RGBA", (w, h), bytes(color), "raw", "BGRA", 0, 1)
            _, amax = img.getchannel("A").getextrema()
            if amax == 0:
                mask = self._read_dib(memdc, hbm_mask, w, h) if hbm_mask else None
                if mask is None:
                    img.putalpha(255)
                else:
                    m = Image.frombytes("RGBA", (w, h), bytes(mask), "raw", "BGRA", 0, 1)
                    m = m.convert("L").point(lambda v: 0 if v > 127 else 255)
                    img.putalpha(m)
            return img
        finally:
            for obj in (hbm_color, hbm_mask):
                if obj:
                    try:
                        self.gdi32.DeleteObject(obj)
                    except Exception:
                        pass
            try:
                self.gdi32.DeleteDC(memdc)
            except Exception:
                pass
            try:
                self.user32.ReleaseDC(0, hdc)
            except Exception:
                pass

    def _read_dib(self, memdc, hbm, w, h):
        bmi = self.BITMAPINFO()
        bmi.bmiHeader.biSize = ctypes.sizeof(self.BITMAPINFOHEADER)
        bmi.bmiHeader.biWidth = w
        bmi.bmiHeader.biHeight = -h
        bmi.bmiHeader.biPlanes = 1
        bmi.bmiHeader.biBitCount = 32
        bmi.bmiHeader.biCompression = 0
        buf = (ctypes.c_ubyte * (w * h * 4))()
        got = self.gdi32.GetDIBits(memdc, hbm, 0, h, buf, ctypes.byref(bmi), self.DIB_RGB_COLORS)
        return buf if got else None

    def _finalize(self, img, px=None):
        px = int(px or self.ICON_PX)
        if img is None:
            return None
        try:
            if img.mode != "RGBA":
                img = img.convert("RGBA")
            try:
                bbox = img.getchannel("A").getbbox()
                full = max(img.size)
                if bbox and max(bbox[2], bbox[3]) <= full * 0.55:
                    edge = max(bbox[2], bbox[3])
                    std = next((v for v in (16, 24, 32, 48, 64, 96, 128) if v >= edge), edge)
                    img = img.crop((0, 0, std, std))
            except Exception:
                pass
            w, h = img.size
            if w <= 0 or h <= 0:
                return None
            if w != h:
                s = max(w, h)
                canvas = Image.new("RGBA", (s, s), (0, 0, 0, 0))
                canvas.paste(img, ((s - w) // 2, (s - h) // 2))
                img = canvas
            if img.size != (px, px):
                img = img.resize((px, px), Image.LANCZOS)
            return img
        except Exception:
            return img

    @staticmethod
    def _image_to_png_bytes(img):
        bio = io.BytesIO()
        img.save(bio, format="PNG")
        return bio.getvalue()

    @staticmethod
    def _png_file_to_uri(path):
        try:
            with open(path, "rb") as f:
                return "data:image/png;base64," + base64.b64encode(f.read()).decode("ascii")
        except Exception:
            return ""

    def _fallback(self, kind, px=None):
        px = int(px or self.ICON_PX)
        if (kind, px) in self._fallback_cache:
            return self._fallback_cache[(kind, px)]
        colors = {"folder": (79, 140, 255), "app": (168, 119, 255), "missing": (255, 94, 108),
                  "file": (140, 147, 163)}
        c = colors.get(kind, colors["file"])
        img = Image.new("RGBA", (px, px), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        pad = px // 10
        d.rounded_rectangle([pad, pad, px - pad, px - pad], radius=px // 6, fill=(c[0], c[1], c[2], 230))
        png = self._image_to_png_bytes(img)
        uri = "data:image/png;base64," + base64.b64encode(png).decode("ascii")
        self._fallback_cache[(kind, px)] = uri
        return uri
