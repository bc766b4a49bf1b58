# Loading rules of the frame: one module object per process, one interpreter, a failed load
# forgotten, and the version warning of a build for another interpreter.
import builtins
import ctypes
import importlib
import sys
import textwrap

import pytest

from support import BUILD, PY312, PY312_BUILD

PADDOCK = "model.zeviz_model.paddock"


def test_reimport_gives_the_same_module_and_class():
    first = importlib.import_module(PADDOCK)
    cls = first.FenceNative
    del sys.modules[PADDOCK]
    again = importlib.import_module(PADDOCK)
    assert again is first and again.FenceNative is cls
    assert importlib.reload(again) is first and first.FenceNative is cls


def test_namespace_holds_exactly_what_the_load_made():
    paddock = importlib.import_module(PADDOCK)
    assert set(vars(paddock)) == {
        "__name__", "__doc__", "__package__", "__loader__", "__spec__", "__file__",
        "__builtins__", "ctypes", "threading", "time", "wintypes", "FenceNative", "__test__"}
    assert paddock.__builtins__ is builtins
    assert paddock.__test__ == {}
    assert paddock.__package__ == "model.zeviz_model"
    assert paddock.__loader__ is paddock.__spec__.loader
    assert paddock.__file__ == paddock.__spec__.origin
    assert not hasattr(paddock, "__path__")  # the spec's None is skipped
    assert paddock.ctypes is ctypes and paddock.wintypes is sys.modules["ctypes.wintypes"]


def test_exec_on_another_module_object_is_refused():
    paddock = importlib.import_module(PADDOCK)
    api = ctypes.pythonapi
    api.PyModule_GetDef.restype = ctypes.c_void_p
    api.PyModule_GetDef.argtypes = [ctypes.py_object]
    api.PyModule_ExecDef.argtypes = [ctypes.py_object, ctypes.c_void_p]
    definition = api.PyModule_GetDef(paddock)
    assert api.PyModule_ExecDef(paddock, definition) == 0  # the same object: nothing happens
    stranger = type(sys)("stranger")
    with pytest.raises(RuntimeError) as info:
        api.PyModule_ExecDef(stranger, definition)
    assert str(info.value) == ("Module 'paddock' has already been imported. "
                               "Re-initialisation is not supported.")
    assert vars(stranger).keys() == {"__name__", "__doc__", "__package__", "__loader__", "__spec__"}


def test_a_second_interpreter_is_refused(python_run):
    result = python_run(textwrap.dedent("""
        import _xxsubinterpreters as interpreters
        import model.zeviz_model.paddock as paddock
        sub = interpreters.create()
        try:
            interpreters.run_string(sub, "import sys; sys.path[:0] = %r\\n"
                                         "import model.zeviz_model.paddock")
        except interpreters.RunFailedError as error:
            print("refused:", error)
        interpreters.destroy(sub)
        print("main still works:", paddock.FenceNative.__init__.__qualname__)
    """ % [str(BUILD / "python")]))
    assert result.returncode == 0, result.stderr
    assert ("<class 'ImportError'>: Interpreter change detected - this module can only be loaded into one "
            "interpreter per process.") in result.stdout
    assert "main still works: FenceNative.__init__" in result.stdout


# Each case breaks the module body one way; the import fails with the entry of the module's
# start-up, and once the cause is gone a later import in the same process succeeds.
BROKEN_BODIES = [
    ("sys.modules['threading'] = None", "del sys.modules['threading']",
     "ModuleNotFoundError: import of threading halted; None in sys.modules"),
    ("sys.modules['ctypes.wintypes'] = None", "del sys.modules['ctypes.wintypes']",
     "ModuleNotFoundError: import of ctypes.wintypes halted; None in sys.modules"),
    ("class Hide:\n"
     "    def find_spec(self, name, path=None, target=None):\n"
     "        if name == 'ctypes.wintypes': raise ModuleNotFoundError(name=name)\n"
     "sys.meta_path.insert(0, Hide())",
     "del sys.meta_path[0]",
     "ImportError: cannot import name 'wintypes'"),
    ("import builtins; saved = builtins.round; del builtins.round", "builtins.round = saved",
     "NameError: name 'round' is not defined"),
]


@pytest.mark.parametrize("breaking, mending, error", BROKEN_BODIES)
def test_a_failed_body_is_forgotten(python_run, breaking, mending, error):
    result = python_run(textwrap.dedent(f"""
        import traceback
{textwrap.indent(breaking, " " * 8)}
        try:
            import model.zeviz_model.paddock
        except BaseException:
            traceback.print_exc(file=sys.stdout)
        print("left in sys.modules:", "model.zeviz_model.paddock" in sys.modules)
        {mending}
        import model.zeviz_model.paddock as paddock
        print("loaded:", paddock.FenceNative.__qualname__)
    """))
    assert result.returncode == 0, result.stderr
    out = result.stdout
    assert error in out
    assert out.count('File "model/zeviz_model/paddock", line 1, in init model.zeviz_model.paddock') == 1
    assert "left in sys.modules: False" in out
    assert "loaded: FenceNative" in out


def test_the_body_imports_ask_the_import_hook_as_a_python_module_body_does(python_run, tmp_path):
    # paddock's body next to a Python module with the same four statements, both loaded under a
    # hook: each statement asks with its module's namespace as both globals and locals.
    (tmp_path / "plain_body.py").write_text("import ctypes\nimport threading\nimport time\nfrom ctypes import wintypes\n")
    result = python_run(textwrap.dedent(f"""
        import builtins, ctypes, threading, time  # loaded already: only the statements are seen
        real, asked = builtins.__import__, []
        def hook(name, globals=None, locals=None, fromlist=(), level=0):
            if globals is not None and globals.get("__name__") in ("plain_body", "{PADDOCK}"):
                same = locals is globals and globals is sys.modules[globals["__name__"]].__dict__
                asked.append((globals["__name__"], name, same, fromlist, level))
            return real(name, globals, locals, fromlist, level)
        builtins.__import__ = hook
        sys.path.insert(0, {str(tmp_path)!r})
        import plain_body
        import model.zeviz_model.paddock
        for ask in asked:
            print(*ask)
    """))
    assert result.returncode == 0, result.stderr
    plain = [line.split(" ", 1)[1] for line in result.stdout.splitlines() if line.startswith("plain_body ")]
    native = [line.split(" ", 1)[1] for line in result.stdout.splitlines() if line.startswith(PADDOCK + " ")]
    assert plain == ["ctypes True None 0", "threading True None 0", "time True None 0",
                     "ctypes True ('wintypes',) 0"]
    assert native == plain


needs_312 = pytest.mark.skipif(not PY312 or not PY312_BUILD.exists(),
                               reason="no CPython 3.12 build of the modules on this machine")
WARNING = ("compile time Python version 3.11 of module 'model.zeviz_model.paddock' "
           "does not match runtime version 3.12")


@needs_312
def test_another_interpreter_version_warns_once_and_loads(python_run):
    result = python_run(textwrap.dedent("""
        import warnings
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            import model.zeviz_model.paddock as paddock
        for w in caught:
            print("warning:", w.category.__name__, w.message)
        print("loaded:", paddock.FenceNative.__qualname__)
    """), python=PY312[-1], paths=(PY312_BUILD,))
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == [f"warning: RuntimeWarning {WARNING}", "loaded: FenceNative"]


@needs_312
def test_the_version_warning_as_an_error_fails_the_import_until_allowed(python_run):
    result = python_run(textwrap.dedent("""
        import traceback, warnings
        warnings.simplefilter("error", RuntimeWarning)
        try:
            import model.zeviz_model.paddock
        except RuntimeWarning:
            traceback.print_exc(file=sys.stdout)
        warnings.simplefilter("ignore", RuntimeWarning)
        import model.zeviz_model.paddock as paddock
        print("loaded:", paddock.FenceNative.__qualname__)
    """), python=PY312[-1], paths=(PY312_BUILD,))
    assert result.returncode == 0, result.stderr
    assert f"RuntimeWarning: {WARNING}" in result.stdout
    assert "init model.zeviz_model.paddock" not in result.stdout  # failed before its texts existed
    assert "loaded: FenceNative" in result.stdout


def test_the_function_type_outlives_an_application_clearing_the_package_from_sys_modules(python_run):
    run = python_run("""
import model.zeviz_model.paddock as paddock
first = type(paddock.FenceNative.enable_drop)
for name in [n for n in sys.modules if n == "model" or n.startswith("model.")]:
    del sys.modules[name]
import model.zeviz_model.census as census
print(type(census.CensusTaker.find) is first, [n for n in sys.modules if "_frame" in n])
""")
    assert run.stdout.splitlines() == ["True []"], run.stderr
