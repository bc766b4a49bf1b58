"""glyphsmith on winsim: icons made from pixels turned into pictures, finished to data URIs, requests
for a file, a folder, an internet shortcut naming an icon file and a missing path, and each
placeholder; all of them written as one PNG contact sheet that a user can open."""
import base64
import io
import os
import tempfile
from pathlib import Path

from PIL import Image, ImageDraw

import winsim
import model.zeviz_model.glyphsmith as glyphsmith

SHEET = Path(__file__).resolve().parents[1] / "build" / "glyphsmith-contact-sheet.png"
PREFIX = "data:image/png;base64,"


def disc(edge, rgb, alpha=True):
    """BGRA pixels of a disc: with its own alpha, or opaque colour with alpha 0 (for the mask)."""
    pixels = bytearray()
    mask = bytearray()
    c = (edge - 1) / 2
    for y in range(edge):
        for x in range(edge):
            inside = (x - c) ** 2 + (y - c) ** 2 <= (edge * 0.45) ** 2
            shade = 0.6 + 0.4 * (1 - y / edge)
            r, g, b = (int(v * shade) for v in rgb)
            pixels += bytes((b, g, r, (255 if inside else 0) if alpha else 0))
            mask.append(0 if inside else 1)
    return bytes(pixels), bytes(mask)


def small_badge(edge):
    """A 256-pixel icon whose content fills only a small top-left corner, as some shell icons do."""
    pixels = bytearray(edge * edge * 4)
    for y in range(30):
        for x in range(30):
            i = (y * edge + x) * 4
            pixels[i:i + 4] = bytes((40, 160, 40, 255))
    return bytes(pixels), bytes(edge * edge)


def picture_of(uri):
    return Image.open(io.BytesIO(base64.b64decode(uri[len(PREFIX):]))).convert("RGBA")


def show():
    desktop = winsim.desktop()
    desktop.reset()
    smith = glyphsmith.Glyphsmith(tempfile.mkdtemp(prefix="glyphsmith-demo-"))
    print(f"module {glyphsmith.__name__}: class Glyphsmith, cache directory {smith.cache_dir}")
    print(f"  pick_size(40) = {smith.pick_size(40)}, pick_size(200) = {smith.pick_size(200)}")

    icons = [
        ("alpha disc 256", 256, *disc(256, (230, 120, 40))),
        ("mask disc 48", 48, *disc(48, (60, 120, 230), alpha=False)),
        ("small badge 256", 256, *small_badge(256)),
    ]
    tiles = []
    for label, edge, pixels, mask in icons:
        handle = desktop.make_icon(edge, edge, pixels, mask)
        img = smith._hicon_to_image(handle)
        uri = PREFIX + base64.b64encode(smith._image_to_png_bytes(smith._finalize(img, 96))).decode("ascii")
        ctypes_destroy(handle)
        print(f"  {label}: picture {img.size}, finished URI of {len(uri)} characters")
        tiles.append((label, picture_of(uri)))
    work = Path(tempfile.mkdtemp(prefix="glyphsmith-items-"))
    (work / "notes.txt").write_text("notes")
    pixels, mask = disc(256, (150, 60, 200))
    desktop.set_shell_icon(str(work / "notes.txt"), large=(32, disc(32, (150, 60, 200))[0], None),
                           jumbo=(256, pixels, None))
    globe = Image.new("RGBA", (256, 256), (0, 0, 0, 0))
    ImageDraw.Draw(globe).ellipse((24, 24, 232, 232), fill=(40, 150, 200, 255), outline=(20, 60, 120, 255),
                                  width=12)
    globe.save(work / "globe.ico", sizes=[(256, 256), (48, 48)])
    (work / "site.url").write_text(f"[InternetShortcut]\nURL=https://example.invalid/\n"
                                   f"IconFile={work / 'globe.ico'}\nIconIndex=0\n")
    for label, path in (("request: file", work / "notes.txt"), ("request: folder", work),
                        ("request: shortcut", work / "site.url"), ("request: missing", work / "gone.txt")):
        uri = smith.get_data_uri(str(path), 96)
        desktop.clear_calls()
        again = smith.get_data_uri(str(path), 96)
        cached = again is uri and uri in smith._mem.values() and not desktop.calls()
        hit = "a memory hit" if cached else ("the cached placeholder" if again is uri else "different")
        print(f"  get_data_uri({path.name!r}): {len(uri)} characters; the second request is {hit}")
        tiles.append((label, picture_of(uri)))
    print(f"  memory cache: {len(smith._mem)} entries; cache files: {sorted(os.listdir(smith.cache_dir))}")
    for kind in ("folder", "app", "missing", "file"):
        tiles.append((f"placeholder {kind}", picture_of(smith._fallback(kind, 96))))
    alive = desktop.gdi_objects()
    print(f"  GDI objects left alive: {sum(len(v) for v in alive.values())}")

    sheet = Image.new("RGBA", (len(tiles) * 112 + 16, 140), (236, 238, 242, 255))
    draw = ImageDraw.Draw(sheet)
    for i, (label, tile) in enumerate(tiles):
        x = 16 + i * 112
        sheet.alpha_composite(tile, (x, 16))
        draw.text((x, 118), label[:17], fill=(40, 40, 40, 255))
    SHEET.parent.mkdir(parents=True, exist_ok=True)
    sheet.save(SHEET)
    print(f"  contact sheet of {len(tiles)} icons written to {SHEET}")


def ctypes_destroy(handle):
    import ctypes
    user32 = ctypes.WinDLL("user32")
    user32.DestroyIcon.argtypes = [ctypes.c_void_p]
    user32.DestroyIcon(handle)
