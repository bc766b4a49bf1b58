"""Finding and loading winsim's native libraries, and reading the core's text results."""

import ctypes
import os
from pathlib import Path

LIBRARIES = ("user32", "shell32", "gdi32", "ole32", "kernel32", "advapi32", "shcore")


def libdir():
    """The directory holding libwinsim.so and the stand-in libraries."""
    env = os.environ.get("WINSIM_LIBDIR")
    if env:
        return Path(env)
    # winsim/python/winsim/_native.py -> <repo>/build/winsim
    return Path(__file__).resolve().parents[3] / "build" / "winsim"


_core = None
_user32 = None


def core():
    """libwinsim.so with the control API's prototypes declared (loaded once)."""
    global _core
    if _core is not None:
        return _core
    path = libdir() / "libwinsim.so"
    if not path.exists():
        raise ImportError(f"winsim's core library is not built: {path} is missing")
    lib = ctypes.CDLL(str(path))
    c_char_p, c_size_t, c_int, c_uint32 = ctypes.c_char_p, ctypes.c_size_t, ctypes.c_int, ctypes.c_uint32
    protos = {
        "winsim_reset": (None, []),
        "winsim_get_last_error": (c_uint32, []),
        "winsim_set_last_error": (c_uint32, [c_uint32]),
        "winsim_export_available": (c_int, [c_char_p, c_char_p]),
        "winsim_hide_export": (None, [c_char_p, c_char_p]),
        "winsim_calls": (c_size_t, [c_char_p, c_size_t]),
        "winsim_clear_calls": (None, []),
        "winsim_unimplemented": (c_size_t, [c_char_p, c_size_t]),
        "winsim_clear_unimplemented": (None, []),
        "winsim_faults": (c_size_t, [c_char_p, c_size_t]),
        "winsim_clear_faults": (None, []),
    }
    for name, (restype, argtypes) in protos.items():
        fn = getattr(lib, name)
        fn.restype = restype
        fn.argtypes = argtypes
    _core = lib
    # user32 tells the core the procedure that windows made without one get, DefWindowProcW.
    global _user32
    _user32 = ctypes.CDLL(str(path.with_name("user32.so")))
    return lib


def declare(name, restype, argtypes):
    """Declares one more control entry of the core and returns it."""
    fn = getattr(core(), name)
    fn.restype = restype
    fn.argtypes = argtypes
    return fn


def read_text(fn, *args):
    """Calls a core entry that writes a NUL-terminated text into (buf, cap) and returns the
    length it needs; asks again while the text grows between the calls."""
    cap = 4096
    while True:
        buf = ctypes.create_string_buffer(cap)
        need = fn(*args, buf, cap)
        if need < cap:
            return buf.value.decode("ascii")
        cap = need + 1
