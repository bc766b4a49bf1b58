"""What errand's file actions cost next to the same work written in plain Python with ctypes.

A copy of 50 paths to the clipboard and their paste back, through Errand and through a plain
Python class making the same system calls; and a delete of 20 files to the recycle bin, through
Errand and as the bare renames into a folder that winsim's file operation amounts to; and an
elevated run of a program that ends at once, against subprocess.run of the same program; and a
shortcut resolved from the cache and through the link object, against the bare os.stat. Every
figure is a ratio against a reference timed in the same run; the script exits 0 either way.
"""
import ctypes
import os
import struct
import tempfile
import time
from ctypes import wintypes

import winsim

winsim.install()  # before the module imports ctypes.wintypes

from model.zeviz_model.errand import Errand  # noqa: E402

ROUNDS = 200
PATHS = [f"/srv/share/folder {i}/item {i}.txt" for i in range(50)]


class PlainClipboard:
    """copy_files and paste_files written in Python, with the same declarations."""

    def __init__(self):
        self.k32, self.u32, self.s32 = (ctypes.WinDLL(n, use_last_error=True) for n in ("kernel32", "user32", "shell32"))
        k, u, s = self.k32, self.u32, self.s32
        k.GlobalAlloc.restype, k.GlobalAlloc.argtypes = wintypes.HGLOBAL, [wintypes.UINT, ctypes.c_size_t]
        k.GlobalLock.restype, k.GlobalLock.argtypes = wintypes.LPVOID, [wintypes.HGLOBAL]
        k.GlobalUnlock.argtypes = [wintypes.HGLOBAL]
        k.GlobalSize.restype, k.GlobalSize.argtypes = ctypes.c_size_t, [wintypes.HGLOBAL]
        u.OpenClipboard.argtypes = [wintypes.HWND]
        u.SetClipboardData.restype, u.SetClipboardData.argtypes = wintypes.HANDLE, [wintypes.UINT, wintypes.HANDLE]
        u.GetClipboardData.restype, u.GetClipboardData.argtypes = wintypes.HANDLE, [wintypes.UINT]
        u.RegisterClipboardFormatW.restype, u.RegisterClipboardFormatW.argtypes = wintypes.UINT, [wintypes.LPCWSTR]
        s.DragQueryFileW.restype = wintypes.UINT
        s.DragQueryFileW.argtypes = [wintypes.HANDLE, wintypes.UINT, wintypes.LPWSTR, wintypes.UINT]

    def _alloc(self, data):
        h = self.k32.GlobalAlloc(66, len(data))
        p = self.k32.GlobalLock(h)
        ctypes.memmove(p, data, len(data))
        self.k32.GlobalUnlock(h)
        return h

    def copy_files(self, paths, cut=False):
        paths = [os.path.abspath(p) for p in paths if p]
        blob = struct.pack("<Iiiii", 20, 0, 0, 0, 1) + ("\0".join(paths) + "\0\0").encode("utf-16-le")
        self.u32.OpenClipboard(None)
        try:
            self.u32.EmptyClipboard()
            self.u32.SetClipboardData(15, self._alloc(blob))
            he = self._alloc(struct.pack("<I", 2 if cut else 1))
            self.u32.SetClipboardData(self.u32.RegisterClipboardFormatW("Preferred DropEffect"), he)
            return True
        finally:
            self.u32.CloseClipboard()

    def paste_files(self):
        self.u32.OpenClipboard(None)
        try:
            h = self.u32.GetClipboardData(15)
            paths = []
            for i in range(self.s32.DragQueryFileW(h, 0xFFFFFFFF, None, 0)):
                buf = ctypes.create_unicode_buffer(4096)
                self.s32.DragQueryFileW(h, i, buf, 4096)
                if buf.value:
                    paths.append(buf.value)
            he = self.u32.GetClipboardData(self.u32.RegisterClipboardFormatW("Preferred DropEffect"))
            p = self.k32.GlobalLock(he)
            try:
                eff = struct.unpack("<I", ctypes.string_at(p, 4))[0] if self.k32.GlobalSize(he) >= 4 else 0
            finally:
                self.k32.GlobalUnlock(he)
            return paths, bool(eff & 2) and not eff & 1
        finally:
            self.u32.CloseClipboard()


def best(*works, rounds=ROUNDS):
    """The least time of each work over the rounds; every round runs each once, in an order that
    turns round by round, with winsim's call log emptied before each (outside the timing)."""
    times = [[] for _ in works]
    for r in range(rounds):
        for k in range(len(works)):
            at = (k + r) % len(works)
            winsim.desktop().clear_calls()
            start = time.perf_counter()
            works[at]()
            times[at].append(time.perf_counter() - start)
    return [min(t) for t in times]


def clipboard():
    native, plain = Errand(), PlainClipboard()
    expected = ([os.path.abspath(p) for p in PATHS], True)
    for obj in (native, plain):
        obj.copy_files(PATHS, cut=True)
        if obj.paste_files() != expected:
            raise SystemExit(f"{type(obj).__name__} pasted something else")
    ours, theirs = best(lambda: (native.copy_files(PATHS, cut=True), native.paste_files()),
                        lambda: (plain.copy_files(PATHS, cut=True), plain.paste_files()))
    print(f"copy and paste of {len(PATHS)} paths: Errand {ours * 1e6:.0f} us, plain Python {theirs * 1e6:.0f} us, "
          f"ratio {ours / theirs:.2f} (target: at most 1.0)")


def recycle():
    native = Errand()
    with tempfile.TemporaryDirectory(prefix="errand-bench-") as root:
        winsim.desktop().set_recycle_folder(os.path.join(root, "bin"))
        names = [os.path.join(root, f"f{i}") for i in range(20)]
        moved = os.path.join(root, "moved")
        os.mkdir(moved)

        def make():
            for n in names:
                open(n, "w").close()

        def ours():
            make()
            start = time.perf_counter()
            if not native.delete_to_recycle(names):
                raise SystemExit("delete_to_recycle failed")
            return time.perf_counter() - start

        def bare():
            make()
            start = time.perf_counter()
            for i, n in enumerate(names):
                os.rename(n, os.path.join(moved, f"{i}"))
            return time.perf_counter() - start
        a = b = float("inf")
        for _ in range(50):
            a, b = min(a, ours()), min(b, bare())
    print(f"delete of {len(names)} files to the recycle bin: Errand {a * 1e6:.0f} us, bare renames {b * 1e6:.0f} us, "
          f"ratio {a / b:.2f} (informative: the bin makes a folder per item)")


def elevated():
    import subprocess
    native = Errand()
    if native.run_elevated("/bin/sh", '-c "exit 3"', 10) != 3:
        raise SystemExit("run_elevated gave another exit code")
    ours, theirs = best(lambda: native.run_elevated("/bin/sh", "-c true", 10),
                        lambda: subprocess.run(["/bin/sh", "-c", "true"]).returncode, rounds=50)
    print(f"run_elevated of a program that ends at once: Errand {ours * 1e6:.0f} us, subprocess.run "
          f"{theirs * 1e6:.0f} us, ratio {ours / theirs:.2f} (informative: winsim's wait polls every millisecond)")


def shortcuts():
    native = Errand()
    with tempfile.TemporaryDirectory(prefix="errand-bench-") as root:
        lnk = os.path.join(root, "app.lnk")
        with open(lnk, "w") as f:
            f.write("[winsim shortcut]\ntarget=/opt/app\n")
        if native.shortcut_target(lnk) != "/opt/app":
            raise SystemExit("shortcut_target gave another target")

        def miss():
            native._lnk_cache.clear()
            native.shortcut_target(lnk)
        hit, resolved, stat = best(lambda: native.shortcut_target(lnk), miss, lambda: os.stat(lnk))
    print(f"shortcut_target: a cache hit {hit * 1e6:.1f} us against the bare os.stat {stat * 1e6:.1f} us, "
          f"ratio {hit / stat:.2f}; a miss through the link object {resolved * 1e6:.0f} us, "
          f"{resolved / hit:.0f}x a hit")


if __name__ == "__main__":
    winsim.desktop().reset()
    clipboard()
    recycle()
    shortcuts()
    elevated()
