"""What an icon request of glyphsmith costs next to the same road written in plain Python.

A memory hit against the same two file queries, MD5 and dictionary lookup in plain Python
(target at most 1.0x); a cache-file hit against the plain-Python queries, read and Base64 (target
at most 1.0x); a fresh request for a 256-pixel shell icon against the same road in plain Python
with ctypes and Pillow over the instance's own records and declared functions (target at most
1.0x). Ratios are against references timed in the same run; the script exits 0 whether or not a
target is met, and stops with an error if the two sides disagree.
"""

import base64
import ctypes
import hashlib
import os
import sys
import tempfile
import time

if os.environ.get("PYTHONHASHSEED") != "0":
    os.environ["PYTHONHASHSEED"] = "0"
    os.execv(sys.executable, [sys.executable, *sys.argv])

import winsim  # noqa: E402

winsim.install()

from ctypes import wintypes  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from icon_pictures import module_finish, plain_finish, plain_hicon_to_image  # noqa: E402,F401

from model.zeviz_model import glyphsmith  # noqa: E402


def key_of(smith, path, px):
    path = os.path.normpath(path)
    norm = os.path.normcase(os.path.abspath(path))
    if not os.path.exists(path):
        return None, None
    try:
        mtime = int(os.path.getmtime(path))
    except Exception:
        mtime = 0
    return path, hashlib.md5(f"{smith.CACHE_VERSION}|{px}|{norm}|{mtime}".encode("utf-8")).hexdigest()


def plain_memory_hit(smith, mem, path, px):
    path, key = key_of(smith, path, px)
    return mem.get(key)


def plain_file_hit(smith, path, px):
    path, key = key_of(smith, path, px)
    disk = os.path.join(smith.cache_dir, key + ".png")
    if os.path.isfile(disk):
        with open(disk, "rb") as f:
            return "data:image/png;base64," + base64.b64encode(f.read()).decode("ascii")


def plain_jumbo(smith, path):
    shfi = smith.SHFILEINFOW()
    if not smith.shell32.SHGetFileInfoW(path, 0x80, ctypes.byref(shfi), ctypes.sizeof(shfi), 0x4000):
        return None
    piml = ctypes.c_void_p()
    if smith.shell32.SHGetImageList(4, ctypes.byref(smith.IID_IImageList), ctypes.byref(piml)) != 0 or not piml:
        return None
    vtbl = ctypes.cast(piml, ctypes.POINTER(ctypes.POINTER(ctypes.c_void_p))).contents
    try:
        get_icon = ctypes.WINFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_int, ctypes.c_uint,
                                      ctypes.POINTER(wintypes.HICON))(vtbl[10])
        hicon = wintypes.HICON()
        if get_icon(piml, shfi.iIcon, 1, ctypes.byref(hicon)) != 0 or not hicon:
            return None
        try:
            return plain_hicon_to_image(smith, hicon)
        finally:
            smith.user32.DestroyIcon(hicon)
    finally:
        ctypes.WINFUNCTYPE(wintypes.ULONG, ctypes.c_void_p)(vtbl[2])(piml)


def plain_fresh(smith, path, px):
    path, key = key_of(smith, path, px)
    uri = plain_finish(plain_jumbo(smith, path), px)
    disk = os.path.join(smith.cache_dir, key + ".png")
    tmp = f"{disk}.{os.getpid()}.tmp"
    with open(tmp, "wb") as f:
        f.write(base64.b64decode(uri[22:]))
    os.replace(tmp, disk)
    return uri


def best_us(cases, rounds, batch):
    best = dict.fromkeys(cases, float("inf"))
    names = list(cases)
    for round_ in range(rounds):
        shift = round_ % len(names)
        for name in names[shift:] + names[:shift]:
            before, fn = cases[name]
            before()
            start = time.perf_counter()
            for _ in range(batch):
                fn()
            best[name] = min(best[name], (time.perf_counter() - start) / batch)
    return {name: seconds * 1e6 for name, seconds in best.items()}


def main():
    desktop = winsim.desktop()
    desktop.reset()
    work = tempfile.mkdtemp(prefix="glyphsmith-bench-")
    path = os.path.join(work, "report.txt")
    with open(path, "w") as f:
        f.write("x")
    pixels = bytearray(256 * 256 * 4)
    for i in range(0, len(pixels), 4):
        x, y = (i // 4) % 256, (i // 4) // 256
        inside = 30 <= x < 226 and 20 <= y < 236
        pixels[i:i + 4] = bytes((x, y, 160, 255 if inside else 0))
    desktop.set_shell_icon(path, large=(32, bytes(32 * 32 * 4), None), jumbo=(256, bytes(pixels), None))
    smith = glyphsmith.Glyphsmith(os.path.join(work, "cache"))

    uri = smith.get_data_uri(path, 96)
    if plain_fresh(smith, path, 96) != uri or plain_memory_hit(smith, smith._mem, path, 96) != uri:
        raise RuntimeError("the plain road gives another URI")
    if plain_file_hit(smith, path, 96) != uri:
        raise RuntimeError("the plain cache-file read gives another URI")
    mem = dict(smith._mem)

    def forget():
        smith._mem.clear()
        desktop.clear_calls()

    def forget_all():
        forget()
        for name in os.listdir(smith.cache_dir):
            os.remove(os.path.join(smith.cache_dir, name))

    nothing = lambda: None  # noqa: E731
    hits = best_us({"memory module": (nothing, lambda: smith.get_data_uri(path, 96)),
                    "memory plain": (nothing, lambda: plain_memory_hit(smith, mem, path, 96))}, 300, 50)
    files = best_us({"file module": (forget, lambda: smith.get_data_uri(path, 96)),
                     "file plain": (forget, lambda: plain_file_hit(smith, path, 96))}, 300, 1)
    fresh = best_us({"fresh module": (forget_all, lambda: smith.get_data_uri(path, 96)),
                     "fresh plain": (forget_all, lambda: plain_fresh(smith, path, 96))}, 40, 1)
    interfaces = [o for o in desktop.com_objects() if not o["destroyed"] and o["refs"]]
    if desktop.gdi_objects() != {"icons": [], "bitmaps": [], "dcs": []} or interfaces:
        raise RuntimeError("an icon, bitmap, device context or interface was left alive")
    print("glyphsmith icon requests (best per call, microseconds)")
    for label, times, case in (("memory hit", hits, "memory"), ("cache-file hit", files, "file"),
                               ("fresh 256 px shell icon to 96 px", fresh, "fresh")):
        native, plain = times[f"{case} module"], times[f"{case} plain"]
        print(f"  {label}: module {native:.1f} us, plain Python {plain:.1f} us, "
              f"ratio {native / plain:.3f}x (target at most 1.0x)")


if __name__ == "__main__":
    main()
