"""What glyphsmith's picture steps cost next to the same work written in plain Python.

A 256-pixel picture finished to a 96-pixel PNG data URI through the module's own steps
(_finalize, _image_to_png_bytes, the URI) against the same Pillow calls in plain Python (target
at most 1.05x: Pillow's work is the floor); _hicon_to_image of a 256-pixel icon against the same
steps in plain Python with ctypes, over the instance's own records and declared functions
(target at most 1.0x). Ratios are against references timed in the same run; the script exits 0
whether or not a target is met, and stops with an error if the two sides disagree.
"""

import base64
import ctypes
import io
import os
import sys
import tempfile
import time

if os.environ.get("PYTHONHASHSEED") != "0":
    os.environ["PYTHONHASHSEED"] = "0"
    os.execv(sys.executable, [sys.executable, *sys.argv])

import winsim  # noqa: E402

winsim.install()

from PIL import Image  # noqa: E402

from model.zeviz_model import glyphsmith  # noqa: E402

ROUNDS = 60
BATCH = 4
STANDARD = (16, 24, 32, 48, 64, 96, 128)


def plain_finish(img, px):
    """The finishing road in plain Python, the same Pillow calls in the same order."""
    if img.mode != "RGBA":
        img = img.convert("RGBA")
    try:
        bbox = img.getchannel("A").getbbox()
        full = max(img.size)
        if bbox and max(bbox[2], bbox[3]) <= full * 0.55:
            edge = max(bbox[2], bbox[3])
            std = next((v for v in STANDARD if v >= edge), edge)
            img = img.crop((0, 0, std, std))
    except Exception:
        pass
    w, h = img.size
    if w != h:
        s = max(w, h)
        canvas = Image.new("RGBA", (s, s), (0, 0, 0, 0))
        canvas.paste(img, ((s - w) // 2, (s - h) // 2))
        img = canvas
    if img.size != (px, px):
        img = img.resize((px, px), Image.LANCZOS)
    bio = io.BytesIO()
    img.save(bio, format="PNG")
    return "data:image/png;base64," + base64.b64encode(bio.getvalue()).decode("ascii")


def module_finish(smith, img, px):
    img = smith._finalize(img, px)
    png = smith._image_to_png_bytes(img)
    return "data:image/png;base64," + base64.b64encode(png).decode("ascii")


def plain_hicon_to_image(smith, hicon):
    """_hicon_to_image in plain Python over the same records and declared functions."""
    user32, gdi32 = smith.user32, smith.gdi32
    ii = smith.ICONINFO()
    if not user32.GetIconInfo(hicon, ctypes.byref(ii)):
        return None
    hbm_color, hbm_mask = ii.hbmColor, ii.hbmMask
    hdc = user32.GetDC(0)
    memdc = gdi32.CreateCompatibleDC(hdc)

    def read(hbm, w, h):
        bmi = smith.BITMAPINFO()
        bmi.bmiHeader.biSize = ctypes.sizeof(smith.BITMAPINFOHEADER)
        bmi.bmiHeader.biWidth = w
        bmi.bmiHeader.biHeight = -h
        bmi.bmiHeader.biPlanes = 1
        bmi.bmiHeader.biBitCount = 32
        bmi.bmiHeader.biCompression = 0
        buf = (ctypes.c_ubyte * (w * h * 4))()
        return buf if gdi32.GetDIBits(memdc, hbm, 0, h, buf, ctypes.byref(bmi), 0) else None
    try:
        bm = smith.BITMAP()
        gdi32.GetObjectW(hbm_color, ctypes.sizeof(bm), ctypes.byref(bm))
        w, h = int(bm.bmWidth), int(bm.bmHeight)
        if w <= 0 or h <= 0:
            return None
        color = read(hbm_color, w, h)
        if color is None:
            return None
        img = Image.frombytes("RGBA", (w, h), bytes(color), "raw", "BGRA", 0, 1)
        _, amax = img.getchannel("A").getextrema()
        if amax == 0:
            mask = read(hbm_mask, w, h) if hbm_mask else None
            if mask is None:
                img.putalpha(255)
            else:
                m = Image.frombytes("RGBA", (w, h), bytes(mask), "raw", "BGRA", 0, 1)
                img.putalpha(m.convert("L").point(lambda v: 0 if v > 127 else 255))
        return img
    finally:
        for obj in (hbm_color, hbm_mask):
            if obj:
                try:
                    gdi32.DeleteObject(obj)
                except Exception:
                    pass
        try:
            gdi32.DeleteDC(memdc)
        except Exception:
            pass
        try:
            user32.ReleaseDC(0, hdc)
        except Exception:
            pass


def best_ms(cases):
    """{name: callable} -> {name: least time of one call in ms}, interleaved round by round."""
    best = dict.fromkeys(cases, float("inf"))
    names = list(cases)
    for round_ in range(ROUNDS):
        shift = round_ % len(names)
        for name in names[shift:] + names[:shift]:
            fn = cases[name]
            start = time.perf_counter()
            for _ in range(BATCH):
                fn()
            best[name] = min(best[name], (time.perf_counter() - start) / BATCH)
    return {name: seconds * 1e3 for name, seconds in best.items()}


def icon_pixels(edge, alpha):
    rows = []
    for y in range(edge):
        for x in range(edge):
            inside = 40 <= x < 216 and 30 <= y < 226
            rows.append((x % 256, y % 256, 128, alpha if inside else 0) if alpha else (x % 256, y % 256, 128, 0))
    return bytes(v for r, g, b, a in rows for v in (b, g, r, a))


def main():
    desktop = winsim.desktop()
    desktop.reset()
    smith = glyphsmith.Glyphsmith(tempfile.mkdtemp(prefix="glyphsmith-bench-"))

    picture = Image.new("RGBA", (256, 256), (0, 0, 0, 0))
    picture.paste((30, 120, 220, 255), (20, 16, 236, 240))
    picture.paste((250, 200, 10, 180), (60, 60, 190, 200))
    if module_finish(smith, picture, 96) != plain_finish(picture, 96):
        raise RuntimeError("the module's finished URI differs from the plain one")

    with_alpha = desktop.make_icon(256, 256, icon_pixels(256, 255), bytes(256 * 256))
    with_mask = desktop.make_icon(256, 256, icon_pixels(256, 0), bytes([0, 1] * (256 * 128)))
    for icon in (with_alpha, with_mask):
        a, b = smith._hicon_to_image(icon), plain_hicon_to_image(smith, icon)
        if a.tobytes() != b.tobytes():
            raise RuntimeError("the module's picture differs from the plain one")
    desktop.clear_calls()

    def clearing(fn):
        def run():
            desktop.clear_calls()  # a growing call log would cost both sides page faults
            return fn()
        return run

    times = best_ms({
        "finish module": lambda: module_finish(smith, picture, 96),
        "finish plain": lambda: plain_finish(picture, 96),
        "alpha module": clearing(lambda: smith._hicon_to_image(with_alpha)),
        "alpha plain": clearing(lambda: plain_hicon_to_image(smith, with_alpha)),
        "mask module": clearing(lambda: smith._hicon_to_image(with_mask)),
        "mask plain": clearing(lambda: plain_hicon_to_image(smith, with_mask)),
    })
    if desktop.gdi_objects()["bitmaps"] or desktop.gdi_objects()["dcs"]:
        raise RuntimeError("a bitmap or device context was left alive")
    print("glyphsmith pictures (best of %d rounds, ms per call)" % ROUNDS)
    for label, case, target in (("256 px picture finished to a 96 px PNG data URI", "finish", 1.05),
                                ("_hicon_to_image, 256 px icon with alpha", "alpha", 1.0),
                                ("_hicon_to_image, 256 px icon taking its mask", "mask", 1.0)):
        native, plain = times[f"{case} module"], times[f"{case} plain"]
        print(f"  {label}: module {native:.3f} ms, plain Python {plain:.3f} ms, "
              f"ratio {native / plain:.3f}x (target at most {target}x)")


if __name__ == "__main__":
    main()
