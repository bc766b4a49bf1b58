"""The `winreg` stand-in: the current user's registry as a test sets it, read the way CPython's
winreg reads it on Windows (keys by path, values with their types, FileNotFoundError with
winerror 2 for a missing key or value, OSError with winerror 6 for a closed key).

Simplified: only HKEY_CURRENT_USER holds keys; no writing functions, no enumeration, no access
checks (every access mask opens a key that exists)."""

import errno
import threading
import types

HKEY_CLASSES_ROOT = 0x80000000
HKEY_CURRENT_USER = 0x80000001
HKEY_LOCAL_MACHINE = 0x80000002
HKEY_USERS = 0x80000003
KEY_READ = 0x20019
REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD = 0, 1, 2, 3, 4
REG_MULTI_SZ, REG_QWORD = 7, 11

_ROOTS = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS}
_lock = threading.Lock()
_keys = {}      # (root, lower-case path) -> {lower-case value name: (name, data, type)}
_open = {}      # handle number -> (root, lower-case path)
_next_handle = [0x1000]


def _windows_error(exc_type, code, text):
    err = exc_type(errno.ENOENT if code == 2 else errno.EBADF, f"[WinError {code}] {text}")
    err.winerror = code
    return err


def _not_found():
    return _windows_error(FileNotFoundError, 2, "The system cannot find the file specified")


def _key_path(path):
    return "\\".join(part for part in str(path).split("\\") if part).lower()


class HKEYType:
    """An open key, as PyHKEY: a context manager, false once closed."""

    def __init__(self, number):
        self._number = number

    @property
    def handle(self):
        return self._number

    def Close(self):
        with _lock:
            _open.pop(self._number, None)
        self._number = 0

    def Detach(self):
        number, self._number = self._number, 0
        return number

    def __int__(self):
        return self._number

    def __bool__(self):
        return self._number != 0

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.Close()
        return False

    def __del__(self):
        if getattr(self, "_number", 0):
            self.Close()

    def __eq__(self, other):
        return int(self) == int(other)

    def __hash__(self):
        return hash(self._number)


def _resolve(key):
    """(root, path) of an open key or a predefined root; OSError winerror 6 for a closed one."""
    number = int(key)
    if number in _ROOTS:
        return number, ""
    with _lock:
        found = _open.get(number)
    if found is None:
        raise _windows_error(OSError, 6, "The handle is invalid")
    return found


def OpenKey(key, sub_key, reserved=0, access=KEY_READ):
    root, base = _resolve(key)
    path = _key_path(base + "\\" + (sub_key or ""))
    with _lock:
        if (root, path) not in _keys and path:
            raise _not_found()
        number = _next_handle[0]
        _next_handle[0] += 1
        _open[number] = (root, path)
    return HKEYType(number)


OpenKeyEx = OpenKey


def QueryValueEx(key, value_name):
    root, path = _resolve(key)
    with _lock:
        values = _keys.get((root, path))
        entry = None if values is None else values.get((value_name or "").lower())
    if entry is None:
        raise _not_found()
    _, data, kind = entry
    if kind in (REG_SZ, REG_EXPAND_SZ) and isinstance(data, str):
        data = data.rstrip("\0")
    if kind == REG_BINARY and data == b"":
        data = None
    return data, kind


def CloseKey(hkey):
    if isinstance(hkey, HKEYType):
        hkey.Close()
    else:
        with _lock:
            _open.pop(int(hkey), None)


# ---- the control side (winsim.Desktop uses these) ----------------------------------------------

def set_value(path, name, data, kind=None, root=HKEY_CURRENT_USER):
    """Stores a value (creating its key and the keys above it); the type follows the data when
    not given: int REG_DWORD, str REG_SZ, bytes REG_BINARY, list REG_MULTI_SZ."""
    if kind is None:
        kind = {int: REG_DWORD, str: REG_SZ, bytes: REG_BINARY, list: REG_MULTI_SZ}[type(data)]
    key = _key_path(path)
    with _lock:
        parts = key.split("\\")
        for i in range(1, len(parts) + 1):
            _keys.setdefault((root, "\\".join(parts[:i])), {})
        _keys[(root, key)][(name or "").lower()] = (name, data, kind)


def delete_value(path, name, root=HKEY_CURRENT_USER):
    with _lock:
        _keys.get((root, _key_path(path)), {}).pop((name or "").lower(), None)


def clear():
    """No keys at all; keys a caller opened stay open (their values are gone)."""
    with _lock:
        _keys.clear()


def module():
    """A module object named winreg holding the functions and constants above."""
    m = types.ModuleType("winreg", __doc__)
    for name in ("HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS", "KEY_READ",
                 "REG_NONE", "REG_SZ", "REG_EXPAND_SZ", "REG_BINARY", "REG_DWORD", "REG_MULTI_SZ", "REG_QWORD",
                 "HKEYType", "OpenKey", "OpenKeyEx", "QueryValueEx", "CloseKey"):
        setattr(m, name, globals()[name])
    m.error = OSError
    return m
