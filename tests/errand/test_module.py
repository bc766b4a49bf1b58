# The errand module on the frame: its namespace and class, the constructor's libraries and
# declarations, argument errors and traceback entries, and its one export.
import builtins
import ctypes
import os
import shutil
import struct
import textwrap
import time
from ctypes import wintypes as W

import pytest

from support import ON_WINSIM, assert_argument_error, exported_functions, native_entries, run_python

ERRAND = "model.zeviz_model.errand"
CONSTANTS = [("CF_HDROP", 15), ("GHND", 66), ("DROPEFFECT_COPY", 1), ("DROPEFFECT_MOVE", 2), ("FO_DELETE", 3),
             ("FOF_SILENT", 4), ("FOF_NOCONFIRMATION", 16), ("FOF_ALLOWUNDO", 64), ("FOF_NOERRORUI", 1024),
             ("SEE_MASK_NOCLOSEPROCESS", 64), ("SEE_MASK_NOASYNC", 256), ("SHOP_FILEPATH", 2)]
# name, parameters, defaults
METHODS = [
    ("__init__", ("self",), None),
    ("_open_clip", ("self",), None),
    ("_alloc", ("self", "data"), None),
    ("copy_files", ("self", "paths", "cut"), (False,)),
    ("paste_files", ("self",), None),
    ("delete_to_recycle", ("self", "paths", "silent"), (False,)),
    ("shortcut_target", ("self", "path"), None),
    ("_guid", ("text",), None),
    ("is_local_fixed", ("self", "path"), None),
    ("current_user_sid", ("self",), None),
    ("run_elevated", ("self", "exe", "params", "timeout"), (120,)),
    ("show_properties", ("self", "path"), None),
]
SIZE_T = ctypes.c_size_t
# library, function, result (`...`: left undeclared), arguments
DECLARATIONS = [
    ("k32", "GlobalAlloc", W.HGLOBAL, [W.UINT, SIZE_T]),
    ("k32", "GlobalLock", W.LPVOID, [W.HGLOBAL]),
    ("k32", "GlobalUnlock", ..., [W.HGLOBAL]),
    ("u32", "OpenClipboard", W.BOOL, [W.HWND]),
    ("u32", "EmptyClipboard", W.BOOL, None),
    ("u32", "CloseClipboard", W.BOOL, None),
    ("u32", "SetClipboardData", W.HANDLE, [W.UINT, W.HANDLE]),
    ("u32", "GetClipboardData", W.HANDLE, [W.UINT]),
    ("u32", "RegisterClipboardFormatW", W.UINT, [W.LPCWSTR]),
    ("s32", "DragQueryFileW", W.UINT, [W.HANDLE, W.UINT, W.LPWSTR, W.UINT]),
    ("s32", "SHObjectProperties", W.BOOL, [W.HWND, W.DWORD, W.LPCWSTR, W.LPCWSTR]),
    ("k32", "GlobalFree", W.HGLOBAL, [W.HGLOBAL]),
    ("k32", "GlobalSize", SIZE_T, [W.HGLOBAL]),
]


def run_on_winsim(code):
    return run_python("import winsim\nwinsim.install()\n" + textwrap.dedent(code), paths=ON_WINSIM)


def test_namespace_and_class_hold_exactly_what_the_load_made(errand):
    assert set(vars(errand)) == {"__name__", "__doc__", "__package__", "__loader__", "__spec__", "__file__",
                                 "__builtins__", "os", "time", "struct", "ctypes", "wintypes", "Errand",
                                 "__test__"}
    assert (errand.os, errand.time, errand.struct, errand.ctypes) == (os, time, struct, ctypes)
    assert errand.wintypes is ctypes.wintypes and errand.__builtins__ is builtins
    cls = errand.Errand
    members = [n for n in vars(cls) if n not in ("__dict__", "__weakref__", "__doc__")]
    assert members == ["__module__"] + [n for n, _ in CONSTANTS] + [m[0] for m in METHODS]
    assert [(n, getattr(cls, n)) for n, _ in CONSTANTS] == CONSTANTS
    assert (cls.__qualname__, cls.__doc__, cls.__bases__, cls.__module__) == ("Errand", None, (object,), ERRAND)
    assert isinstance(vars(cls)["_guid"], staticmethod)
    for name, params, defaults in METHODS:
        method = getattr(cls, name)
        assert (method.__qualname__, method.__module__, method.__doc__) == (f"Errand.{name}", ERRAND, None)
        code = method.__code__
        assert (code.co_filename, code.co_argcount, code.co_varnames[:len(params)]) == (
            "model/zeviz_model/errand", len(params), params)
        assert method.__defaults__ == defaults


@pytest.mark.parametrize("library, name, result, arguments", DECLARATIONS, ids=[row[1] for row in DECLARATIONS])
def test_every_system_function_is_declared(e, library, name, result, arguments):
    function = getattr(getattr(e, library), name)
    assert function.restype is (ctypes.c_int if result is ... else result)
    assert function.argtypes == (arguments if arguments is None else list(arguments)) or (
        arguments is None and function.argtypes is None)


def test_the_libraries_are_bound_with_last_error_capture_and_nothing_else_is_set(e, desktop):
    assert list(vars(e)) == ["k32", "u32", "s32"]
    for attribute, name in (("k32", "kernel32"), ("u32", "user32"), ("s32", "shell32")):
        library = getattr(e, attribute)
        assert isinstance(library, ctypes.WinDLL) and library._name == name
        assert library._FuncPtr._flags_ & ctypes._FUNCFLAG_USE_LASTERROR
    assert desktop.calls() == []


@pytest.mark.parametrize("library, name", [("kernel32", "GlobalAlloc"), ("user32", "RegisterClipboardFormatW"),
                                           ("shell32", "SHObjectProperties")])
def test_a_system_without_a_declared_function_refuses_the_instance(errand, desktop, library, name):
    desktop.hide_export(library, name)
    with pytest.raises(AttributeError) as info:
        errand.Errand()
    assert name in str(info.value)
    assert native_entries(info.value) == [("model/zeviz_model/errand", f"{ERRAND}.Errand.__init__")]


@pytest.mark.parametrize("call, message", [
    (lambda e: type(e).__init__(), "__init__() takes exactly 1 positional argument (0 given)"),
    (lambda e: e._open_clip(1), "_open_clip() takes exactly 1 positional argument (2 given)"),
    (lambda e: e._alloc(), "_alloc() takes exactly 2 positional arguments (1 given)"),
    (lambda e: e.copy_files(), "copy_files() takes at least 2 positional arguments (1 given)"),
    (lambda e: e.copy_files([], 1, 2), "copy_files() takes at most 3 positional arguments (4 given)"),
    (lambda e: e.copy_files([], paths=[]), "copy_files() got multiple values for keyword argument 'paths'"),
    (lambda e: e.paste_files(now=1), "paste_files() got an unexpected keyword argument 'now'"),
    (lambda e: e.is_local_fixed(), "is_local_fixed() takes exactly 2 positional arguments (1 given)"),
    (lambda e: e.current_user_sid(1), "current_user_sid() takes exactly 1 positional argument (2 given)"),
    (lambda e: e.run_elevated("a"), "run_elevated() takes at least 3 positional arguments (2 given)"),
    (lambda e: e.run_elevated("a", "b", 1, 2), "run_elevated() takes at most 4 positional arguments (5 given)"),
    (lambda e: e.show_properties("a", path="b"), "show_properties() got multiple values for keyword argument 'path'"),
])
def test_argument_errors(e, call, message):
    assert_argument_error(lambda: call(e), message, f"{ERRAND}.Errand", "model/zeviz_model/errand")


def test_every_parameter_may_be_given_by_keyword(errand, e, clipboard):
    assert errand.Errand.copy_files(self=e, paths=["/tmp/x"], cut=True) is True
    assert errand.Errand.paste_files(self=e) == (["/tmp/x"], True)


@pytest.mark.skipif(not shutil.which("nm"), reason="needs nm")
def test_the_library_exports_only_its_entry(errand):
    assert exported_functions(errand.__file__) == ["PyInit_errand"]


def test_a_missing_type_name_fails_the_import_and_is_forgotten():
    result = run_on_winsim("""
        import ctypes, traceback
        saved = sys.modules["ctypes"].wintypes
        del sys.modules["ctypes"].wintypes
        sys.modules["ctypes.wintypes"], kept = None, sys.modules["ctypes.wintypes"]
        try:
            import model.zeviz_model.errand
        except ImportError as error:
            print("ImportError:", error)
            traceback.print_exc(file=sys.stdout)
        print("left in sys.modules:", "model.zeviz_model.errand" in sys.modules)
        sys.modules["ctypes.wintypes"] = kept
        ctypes.wintypes = saved
        import model.zeviz_model.errand as errand
        print("loaded:", errand.Errand.__qualname__)
    """)
    assert result.returncode == 0, result.stderr
    assert "ImportError: import of ctypes.wintypes halted" in result.stdout
    assert 'File "model/zeviz_model/errand", line 1, in init model.zeviz_model.errand' in result.stdout
    assert "left in sys.modules: False" in result.stdout and "loaded: Errand" in result.stdout


def test_a_missing_range_fails_the_import_and_is_forgotten():
    result = run_on_winsim("""
        import builtins, traceback
        saved = builtins.range
        del builtins.range
        try:
            import model.zeviz_model.errand
        except NameError as error:
            print("NameError:", error)
            traceback.print_exc(file=sys.stdout)
        finally:
            builtins.range = saved
        print("left in sys.modules:", "model.zeviz_model.errand" in sys.modules)
        import model.zeviz_model.errand as errand
        print("loaded:", errand.Errand.__qualname__)
    """)
    assert result.returncode == 0, result.stderr
    assert "NameError: name 'range' is not defined" in result.stdout
    assert result.stdout.count('File "model/zeviz_model/errand", line 1, in init model.zeviz_model.errand') == 1
    assert "left in sys.modules: False" in result.stdout and "loaded: Errand" in result.stdout


def test_the_range_found_at_load_counts_the_clipboard_attempts():
    result = run_on_winsim("""
        import builtins, types
        saved, asked = builtins.range, []
        builtins.range = lambda stop: (asked.append(stop), saved(2))[1]
        import model.zeviz_model.errand as errand
        builtins.range = saved  # the one found at load stays in use
        e = errand.Errand()
        tries = []
        e.u32 = types.SimpleNamespace(OpenClipboard=lambda owner: tries.append(owner) or 0)
        print(e._open_clip(), asked, len(tries))
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "False [5] 2"
