"""What an icon request of glyphsmith costs next to the same method written in Python.

Glyphsmith.get_data_uri served from memory, served from its cache file, and a fresh request for
a 256-pixel shell icon (jumbo image list, picture, finishing, PNG, atomic cache write), each
against GlyphsmithPeer (common/glyphsmith_peer.py), the same methods in Python over the
instance's own caches, records and declared functions, run by the interpreter and compiled by
Cython (module targets at most 1.0x of each). Ratios are min / median of interleaved rounds; the
script exits 0 whether or not a target is met, and stops with an error if the sides give
different URIs or make other system calls, or leave an icon, bitmap, device context or interface
alive.
"""

import os
import sys
import tempfile

if os.environ.get("PYTHONHASHSEED") != "0":
    os.environ["PYTHONHASHSEED"] = "0"
    os.execv(sys.executable, [sys.executable, *sys.argv])

import winsim  # noqa: E402

winsim.install()

from common.peers import interleaved, peers, report  # noqa: E402
from model.zeviz_model import glyphsmith  # noqa: E402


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
    # The peers share the instance's memory cache and cache folder: each road below starts from
    # the same state on every side.
    sides = {"module": smith, **peers("glyphsmith_peer", "GlyphsmithPeer", smith)}
    smith._com_init()  # once for the thread, whose state every side shares

    def forget():
        smith._mem.clear()
        desktop.clear_calls()

    def forget_all():
        forget()
        for name in os.listdir(smith.cache_dir):
            os.remove(os.path.join(smith.cache_dir, name))

    # Each side answers each road alike, with the same system calls in the same order.
    for road, before in (("fresh", forget_all), ("cache-file", forget), ("memory", desktop.clear_calls)):
        answers = {}
        for name, side in sides.items():
            before()
            answers[name] = (side.get_data_uri(path, 96), [call[0] for call in desktop.calls()])
        for name in sides:
            if answers[name][0] != answers["module"][0]:
                raise RuntimeError(f"the {road} road of the {name} side gives another URI")
            if answers[name][1] != answers["module"][1]:
                raise RuntimeError(f"the {road} road of the {name} side called {answers[name][1]}, "
                                   f"the module {answers['module'][1]}")
    for name, side in sides.items():
        if side.get_data_uri(os.path.join(work, "gone.txt"), 48) != smith._fallback("missing", 48):
            raise RuntimeError(f"the {name} side answers a missing path otherwise")

    hits, files, fresh = {}, {}, {}
    for name, side in sides.items():
        hits[name] = lambda side=side: side.get_data_uri(path, 96)
        files[name] = (forget, lambda side=side: side.get_data_uri(path, 96))
        fresh[name] = (forget_all, lambda side=side: side.get_data_uri(path, 96))
    hits = interleaved(hits, 300, 50)
    files = interleaved(files, 600)
    fresh = interleaved(fresh, 60)
    interfaces = [o for o in desktop.com_objects() if not o["destroyed"] and o["refs"]]
    if desktop.gdi_objects() != {"icons": [], "bitmaps": [], "dcs": []} or interfaces:
        raise RuntimeError("an icon, bitmap, device context or interface was left alive")

    rows = [(label, times["module"], [("plain Python", times["plain"], 1.0), ("Cython", times["cython"], 1.0)])
            for label, times in (("memory hit (300 rounds of 50)", hits), ("cache-file hit (600 rounds)", files),
                                 ("fresh 256 px shell icon to 96 px (60 rounds)", fresh))]
    report("glyphsmith icon requests, interleaved rounds", rows)


if __name__ == "__main__":
    main()
