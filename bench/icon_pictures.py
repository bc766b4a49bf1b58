"""What glyphsmith's picture steps cost next to the same methods written in Python.

A 256-pixel picture finished to a 96-pixel PNG data URI through _finalize, _image_to_png_bytes
and the URI (module target at most 1.05x the plain Python: Pillow's work is the floor);
_hicon_to_image of a 256-pixel icon with its own alpha and of one that takes its mask (target at
most 1.0x). The references are GlyphsmithPeer (common/glyphsmith_peer.py) over the instance's own
records and declared functions, run by the interpreter and compiled by Cython (module target at
most 1.0x of the Cython peer). Ratios are min / median of interleaved rounds; the script exits 0
whether or not a target is met, and stops with an error if the sides give different pictures or
make other system calls, or if a bitmap or device context is left alive.
"""

import base64
import os
import sys
import tempfile

if os.environ.get("PYTHONHASHSEED") != "0":
    os.environ["PYTHONHASHSEED"] = "0"
    os.execv(sys.executable, [sys.executable, *sys.argv])

import winsim  # noqa: E402

winsim.install()

from PIL import Image  # noqa: E402

from common.peers import interleaved, peers, report  # noqa: E402
from model.zeviz_model import glyphsmith  # noqa: E402

ROUNDS = 200
BATCH = 2


def finish(side, img, px):
    png = side._image_to_png_bytes(side._finalize(img, px))
    return "data:image/png;base64," + base64.b64encode(png).decode("ascii")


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
    sides = {"module": smith, **peers("glyphsmith_peer", "GlyphsmithPeer", smith)}

    picture = Image.new("RGBA", (256, 256), (0, 0, 0, 0))
    picture.paste((30, 120, 220, 255), (20, 16, 236, 240))
    picture.paste((250, 200, 10, 180), (60, 60, 190, 200))
    small = Image.new("RGBA", (256, 256), (0, 0, 0, 0))
    small.paste((30, 120, 220, 255), (4, 4, 40, 44))  # cropped to 48 before the resize
    for what, img in (("the finished URI", picture), ("the finished URI of a small picture", small)):
        uris = {name: finish(side, img, 96) for name, side in sides.items()}
        if len(set(uris.values())) != 1:
            raise RuntimeError(f"{what} differs between the sides: {sorted(uris)}")

    with_alpha = desktop.make_icon(256, 256, icon_pixels(256, 255), bytes(256 * 256))
    with_mask = desktop.make_icon(256, 256, icon_pixels(256, 0), bytes([0, 1] * (256 * 128)))
    for icon in (with_alpha, with_mask):
        answers = {}
        for name, side in sides.items():
            desktop.clear_calls()
            answers[name] = (side._hicon_to_image(icon).tobytes(), [call[0] for call in desktop.calls()])
        for name in sides:
            if answers[name][0] != answers["module"][0]:
                raise RuntimeError(f"the {name} picture differs from the module's")
            if answers[name][1] != answers["module"][1]:
                raise RuntimeError(f"the {name} side called {answers[name][1]}, the module {answers['module'][1]}")
    desktop.clear_calls()

    cases = {}
    for name, side in sides.items():
        cases["finish", name] = lambda side=side: finish(side, picture, 96)
        # A growing call log would cost each side page faults: it is emptied before each batch.
        cases["alpha", name] = (desktop.clear_calls, lambda side=side: side._hicon_to_image(with_alpha))
        cases["mask", name] = (desktop.clear_calls, lambda side=side: side._hicon_to_image(with_mask))
    times = interleaved(cases, ROUNDS, BATCH)
    if desktop.gdi_objects()["bitmaps"] or desktop.gdi_objects()["dcs"]:
        raise RuntimeError("a bitmap or device context was left alive")

    rows = []
    for label, case, target in (("256 px picture finished to a 96 px PNG URI", "finish", 1.05),
                                ("_hicon_to_image, 256 px icon with alpha", "alpha", 1.0),
                                ("_hicon_to_image, 256 px icon taking its mask", "mask", 1.0)):
        rows.append((label, times[case, "module"], [("plain Python", times[case, "plain"], target),
                                                   ("Cython", times[case, "cython"], 1.0)]))
    report(f"glyphsmith pictures, {ROUNDS} interleaved rounds of {BATCH} calls", rows, "ms")


if __name__ == "__main__":
    main()
