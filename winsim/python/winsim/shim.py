"""What ctypes has on 64-bit Windows, given to the Linux ctypes: WinDLL bound to winsim's
libraries, Windows-width wintypes, HRESULT, the last error, FormatError and WinError."""

import ctypes
import errno
import importlib.util
import sys
import types
import weakref

from . import _native, registry

# Windows' own wording for the codes winsim sets.
_MESSAGES = {
    0: "The operation completed successfully.",
    2: "The system cannot find the file specified.",
    5: "Access is denied.",
    6: "The handle is invalid.",
    8: "Not enough memory resources are available to process this command.",
    87: "The parameter is incorrect.",
    120: "This function is not supported on this system.",
    122: "The data area passed to a system call is too small.",
    126: "The specified module could not be found.",
    1400: "Invalid window handle.",
    1404: "Invalid hook handle.",
    1413: "Invalid index.",
    1428: "Cannot set nonlocal hook without a module handle.",
    1444: "Invalid thread identifier.",
    1816: "Not enough quota is available to process this command.",
    -2147467263: "Not implemented",            # E_NOTIMPL
    -2147467262: "No such interface supported",  # E_NOINTERFACE
    -2147467261: "Invalid pointer",             # E_POINTER
    -2147467259: "Unspecified error",           # E_FAIL
    -2147024809: "The parameter is incorrect.",  # E_INVALIDARG
}

# How Windows' CPython maps a winerror to errno (and so to an OSError subclass).
_ERRNO = {2: errno.ENOENT, 3: errno.ENOENT, 5: errno.EACCES, 8: errno.ENOMEM, 126: errno.ENOENT}

# Live library objects per winsim library, so hiding an export can drop their cached functions.
_bound = weakref.WeakSet()


def get_last_error():
    return _native.core().winsim_get_last_error()


def set_last_error(value):
    return _native.core().winsim_set_last_error(value & 0xFFFFFFFF)


def GetLastError():
    return get_last_error()


def FormatError(code=None):
    if code is None:
        code = get_last_error()
    if code & 0x80000000 and code > 0:
        code -= 1 << 32
    return _MESSAGES.get(code, "<no description>")


def WinError(code=None, descr=None):
    if code is None:
        code = get_last_error()
    if descr is None:
        descr = FormatError(code).strip()
    err = OSError(_ERRNO.get(code, errno.EINVAL), descr)
    err.winerror = code  # Linux OSError ignores the 4th constructor argument
    return err


def _check_hresult(value):
    if value < 0:
        raise WinError(value)
    return value


class HRESULT(ctypes._SimpleCData):
    _type_ = "i"
    _check_retval_ = staticmethod(_check_hresult)


def _library_name(name):
    """winsim's library for a Windows library name, or None."""
    if not isinstance(name, str):
        return None
    base = name.replace("\\", "/").rsplit("/", 1)[-1].lower()
    if base.endswith(".dll"):
        base = base[:-4]
    return base if base in _native.LIBRARIES else None


class WinDLL(ctypes.CDLL):
    """A Windows library, bound to winsim's library of that name."""

    def __init__(self, name, mode=ctypes.DEFAULT_MODE, handle=None, use_errno=False,
                 use_last_error=False, winmode=None):
        lib = _library_name(name)
        if lib is None:
            err = FileNotFoundError(
                errno.ENOENT,
                f"Could not find module '{name}' (or one of its dependencies). "
                "Try using the full path with constructor syntax.")
            err.winerror = 126
            raise err
        _native.core()
        self._winsim_library = lib
        if handle is None:
            path = _native.libdir() / f"{lib}.so"
            handle = ctypes._dlopen(str(path), mode)
        super().__init__(name, mode, handle, use_errno, use_last_error, winmode)
        _bound.add(self)

    def __getitem__(self, name_or_ordinal):
        if isinstance(name_or_ordinal, str):
            available = _native.core().winsim_export_available(
                self._winsim_library.encode(), name_or_ordinal.encode())
            if available != 1:
                raise AttributeError(f"function '{name_or_ordinal}' not found")
        return super().__getitem__(name_or_ordinal)


class OleDLL(WinDLL):
    _func_restype_ = HRESULT


def forget_function(library, name):
    """Drops the cached function object `name` from every bound `library` object."""
    lib = _library_name(library)
    for dll in list(_bound):
        if dll._winsim_library == lib:
            dll.__dict__.pop(name, None)


def _windows_wintypes():
    """The standard library's wintypes, run while c_long/c_ulong have their Windows width."""
    spec = importlib.util.find_spec("ctypes.wintypes")
    source = spec.loader.get_source("ctypes.wintypes")
    module = types.ModuleType("ctypes.wintypes")
    module.__file__ = spec.origin
    module.__loader__ = spec.loader
    module.__spec__ = spec
    saved = ctypes.c_long, ctypes.c_ulong
    ctypes.c_long, ctypes.c_ulong = ctypes.c_int32, ctypes.c_uint32
    try:
        exec(compile(source, spec.origin, "exec"), module.__dict__)
    finally:
        ctypes.c_long, ctypes.c_ulong = saved
    return module


_installed = False


def install():
    """Gives ctypes its Windows names; running it again changes nothing."""
    global _installed
    if _installed:
        return
    wintypes = _windows_wintypes()
    assert ctypes.sizeof(wintypes.POINT) == 8 and ctypes.sizeof(wintypes.MSG) == 48
    sys.modules["ctypes.wintypes"] = wintypes
    ctypes.wintypes = wintypes
    ctypes.WinDLL = WinDLL
    ctypes.OleDLL = OleDLL
    ctypes.windll = ctypes.LibraryLoader(WinDLL)
    ctypes.oledll = ctypes.LibraryLoader(OleDLL)
    ctypes.WINFUNCTYPE = ctypes.CFUNCTYPE
    ctypes.HRESULT = HRESULT
    ctypes.get_last_error = get_last_error
    ctypes.set_last_error = set_last_error
    ctypes.GetLastError = GetLastError
    ctypes.FormatError = FormatError
    ctypes.WinError = WinError
    sys.modules.setdefault("winreg", registry.module())
    _installed = True
