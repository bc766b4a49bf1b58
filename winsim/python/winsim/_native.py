"""Finding and loading winsim's native libraries, and reading the core's text results."""

import ctypes
import os
import re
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


def read_value(fn, *args):
    """read_text, then the value its literal stands for (see parse_literal)."""
    return parse_literal(read_text(fn, *args))


# The literal forms the core writes: ints, None/True/False, text and bytes in single quotes with
# backslash escapes, and lists, tuples and dicts of them. ast.literal_eval reads them too, but
# the interpreter's AST builder keeps its recursion count for the whole interpreter, so two
# threads building trees at once can fail with "AST constructor recursion depth mismatch"; this
# parser keeps all of its state in its own call and is safe from any thread.
_TOKEN = re.compile(r"""\s*(?:
    (-?(?:0|[1-9][0-9]*))(?![0-9A-Za-z_])                           # 1: an int
  | (None|True|False)(?![0-9A-Za-z_])                               # 2: a constant
  | '((?:[^'\\\n]|\\(?:x[0-9a-fA-F]{2}|u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|[\\'"nrt0]))*)'
                                                                    # 3: text
  | b'((?:[ -&(-\[\]-~]|\\(?:x[0-9a-fA-F]{2}|[\\'"nrt0]))*)'       # 4: bytes, ASCII only
  | ([][(){},:])                                                    # 5: punctuation
)""", re.VERBOSE)
_ESCAPE = re.compile(r"\\(x..|u....|U........|.)")
_SIMPLE = {"\\": "\\", "'": "'", '"': '"', "n": "\n", "r": "\r", "t": "\t", "0": "\0"}
_CONSTANTS = {"None": None, "True": True, "False": False}
_CLOSE = {"[": "]", "(": ")", "{": "}"}


def _unescape(body):
    return _ESCAPE.sub(lambda m: _SIMPLE.get(m[1]) or chr(int(m[1][1:], 16)), body)


def parse_literal(text):
    """The value of one literal as the core writes it (ValueError for any other text)."""
    tokens = []  # (is_punctuation, value)
    pos, end = 0, len(text)
    while pos < end:
        m = _TOKEN.match(text, pos)
        if m is None:
            if text[pos:].isspace():
                break
            raise ValueError(f"malformed literal at {pos}: {text[pos:pos + 40]!r}")
        pos = m.end()
        number, constant, wide, narrow, punct = m.groups()
        if number is not None:
            tokens.append((False, int(number)))
        elif constant is not None:
            tokens.append((False, _CONSTANTS[constant]))
        elif wide is not None:
            tokens.append((False, _unescape(wide)))
        elif narrow is not None:
            tokens.append((False, _unescape(narrow).encode("latin-1")))
        else:
            tokens.append((True, punct))
    value, at = _parse_value(tokens, 0)
    if at != len(tokens):
        raise ValueError(f"malformed literal: more after the value ({tokens[at][1]!r})")
    return value


def _parse_value(tokens, at):
    """The value starting at tokens[at], and the index after it."""
    if at >= len(tokens):
        raise ValueError("malformed literal: ends early")
    punct, value = tokens[at]
    if not punct:
        return value, at + 1
    if value not in _CLOSE:
        raise ValueError(f"malformed literal: {value!r} where a value belongs")
    close, at = _CLOSE[value], at + 1
    items, commas = [], 0
    while True:
        if at < len(tokens) and tokens[at] == (True, close):
            break
        item, at = _parse_value(tokens, at)
        if value == "{":
            if at >= len(tokens) or tokens[at] != (True, ":"):
                raise ValueError("malformed literal: a dict item without ':'")
            second, at = _parse_value(tokens, at + 1)
            item = (item, second)
        items.append(item)
        if at < len(tokens) and tokens[at] == (True, ","):
            at, commas = at + 1, commas + 1
        elif at >= len(tokens) or tokens[at] != (True, close):
            raise ValueError(f"malformed literal: {close!r} expected")
    at += 1
    if value == "[":
        return items, at
    if value == "{":
        return dict(items), at
    if len(items) == 1 and not commas:
        return items[0], at  # a parenthesised value, not a tuple
    return tuple(items), at
