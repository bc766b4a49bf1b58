# The census module on the frame: its own library and names, its namespace and class, its
# argument counts, and the function type it shares with paddock.
import builtins
import ctypes
import importlib
import os
import shutil
import sys

import pytest

from support import PY312, PY312_BUILD, assert_argument_error, exported_functions, run_python

CENSUS = "model.zeviz_model.census"
METHODS = ["__init__", "_known_folder", "user_desktop", "public_desktop", "desktop_dirs", "is_public", "find"]


def test_namespace_and_class_hold_exactly_what_the_load_made(census):
    assert set(vars(census)) == {"__name__", "__doc__", "__package__", "__loader__", "__spec__", "__file__",
                                 "__builtins__", "os", "CensusTaker", "__test__"}
    assert census.os is os and census.__builtins__ is builtins and census.__test__ == {}
    cls = census.CensusTaker
    assert [n for n in vars(cls) if n not in ("__dict__", "__weakref__", "__doc__")] == ["__module__"] + METHODS
    assert (cls.__module__, cls.__qualname__, cls.__doc__, cls.__bases__) == (CENSUS, "CensusTaker", None, (object,))
    for name in METHODS:
        method = vars(cls)[name]
        assert (method.__qualname__, method.__module__, method.__doc__) == (f"CensusTaker.{name}", CENSUS, None)
        assert method.__code__.co_filename == "model/zeviz_model/census"
        assert method.__defaults__ == ((None,) if name == "find" else None)
    assert cls._known_folder.__code__.co_varnames[:2] == ("self", "guid_text")
    assert cls.find.__code__.co_argcount == 3


def test_init_leaves_only_the_unresolved_list(taker, desktop):
    assert vars(taker) == {"_dirs": None} and desktop.calls() == []


@pytest.mark.parametrize("call, message", [
    (lambda t: type(t).__init__(), "__init__() takes exactly 1 positional argument (0 given)"),
    (lambda t: t.desktop_dirs(1), "desktop_dirs() takes exactly 1 positional argument (2 given)"),
    (lambda t: t.is_public(), "is_public() takes exactly 2 positional arguments (1 given)"),
    (lambda t: t._known_folder(guid="x"), "_known_folder() got an unexpected keyword argument 'guid'"),
    (lambda t: t.find(), "find() takes at least 2 positional arguments (1 given)"),
    (lambda t: t.find("a", 1, 2), "find() takes at most 3 positional arguments (4 given)"),
    (lambda t: t.find("a", name="b"), "find() got multiple values for keyword argument 'name'"),
])
def test_argument_errors(taker, call, message):
    assert_argument_error(lambda: call(taker), message, f"{CENSUS}.CensusTaker", "model/zeviz_model/census")


def test_self_is_not_checked(census, windows_os, environment):
    windows_os()
    environment(PUBLIC="C:\\Users\\Public")
    assert census.CensusTaker.is_public(None, "C:\\Users\\Public\\Desktop") is False  # None has no public_desktop
    assert census.CensusTaker._known_folder(self=None, guid_text="") == ""


@pytest.mark.skipif(not shutil.which("nm"), reason="needs nm")
def test_the_library_exports_only_its_entry(census):
    assert exported_functions(census.__file__) == ["PyInit_census"]


@pytest.mark.parametrize("first, second", [("census", "paddock"), ("paddock", "census")])
def test_the_function_type_is_shared_with_paddock_whichever_loads_first(first, second):
    result = run_python(f"""
        import model.zeviz_model.{first}, model.zeviz_model.{second}
        from model.zeviz_model import census, paddock
        print(type(census.CensusTaker.find) is type(paddock.FenceNative.find_hwnd))
    """)
    assert result.stdout.strip() == "True", result.stderr


def test_reimport_gives_the_same_module_and_exec_elsewhere_is_refused(census):
    cls = census.CensusTaker
    del sys.modules[CENSUS]
    assert importlib.import_module(CENSUS) is census and census.CensusTaker is cls
    api = ctypes.pythonapi
    api.PyModule_GetDef.restype = ctypes.c_void_p
    api.PyModule_GetDef.argtypes = [ctypes.py_object]
    api.PyModule_ExecDef.argtypes = [ctypes.py_object, ctypes.c_void_p]
    with pytest.raises(RuntimeError) as info:
        api.PyModule_ExecDef(type(sys)("stranger"), api.PyModule_GetDef(census))
    assert str(info.value) == "Module 'census' has already been imported. Re-initialisation is not supported."


def test_a_failed_body_names_census_and_is_forgotten():
    result = run_python("""
        import traceback
        sys.modules["os"], saved = None, sys.modules["os"]
        try:
            import model.zeviz_model.census
        except ImportError:
            traceback.print_exc(file=sys.stdout)
        print("left in sys.modules:", "model.zeviz_model.census" in sys.modules)
        sys.modules["os"] = saved
        import model.zeviz_model.census as census
        print("loaded:", census.CensusTaker.__qualname__)
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.count('File "model/zeviz_model/census", line 1, in init model.zeviz_model.census') == 1
    assert "left in sys.modules: False" in result.stdout and "loaded: CensusTaker" in result.stdout


@pytest.mark.skipif(not PY312 or not any((PY312_BUILD / "model" / "zeviz_model").glob("census*")),
                    reason="no CPython 3.12 build of census on this machine")
def test_another_interpreter_version_warns_naming_census():
    result = run_python("""
        import warnings
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            import model.zeviz_model.census
        print([str(w.message) for w in caught])
    """, python=PY312[-1], paths=(PY312_BUILD,))
    assert result.stdout.strip() == str(["compile time Python version 3.11 of module 'model.zeviz_model.census' "
                                          "does not match runtime version 3.12"]), result.stderr
