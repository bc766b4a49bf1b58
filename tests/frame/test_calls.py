# Method objects as the application sees them: argument matching and its messages, defaults fixed
# at load, binding, and the attributes introspection reads.
import copy
import ctypes
import dis
import inspect
import pickle
import types
import warnings
import weakref

import pytest

import model.zeviz_model.paddock as paddock
from support import assert_argument_error, native_entries

FenceNative = paddock.FenceNative


# (call, message); probe's `defaults(self, a, b=1, c=None)` and `twice(x)` (static) show the three
# wordings, and paddock's constructor the exact count.
ARGUMENT_ERRORS = [
    (lambda p: p.defaults(), "defaults() takes at least 2 positional arguments (1 given)"),
    (lambda p: type(p).defaults(), "defaults() takes at least 2 positional arguments (0 given)"),
    (lambda p: p.defaults(1, 2, 3, 4), "defaults() takes at most 4 positional arguments (5 given)"),
    (lambda p: p.defaults(1, 2, 3, 4, b=5), "defaults() takes at most 4 positional arguments (5 given)"),
    (lambda p: p.defaults(b=2), "defaults() takes at least 2 positional arguments (1 given)"),
    (lambda p: type(p).defaults(a=1, b=2), "defaults() takes at least 2 positional arguments (0 given)"),
    (lambda p: p.defaults(1, a=2), "defaults() got multiple values for keyword argument 'a'"),
    (lambda p: p.defaults(1, d=2), "defaults() got an unexpected keyword argument 'd'"),
    (lambda p: p.twice(), "twice() takes exactly 1 positional argument (0 given)"),
    (lambda p: p.twice(1, 2), "twice() takes exactly 1 positional argument (2 given)"),
    (lambda p: FenceNative.__init__(), "__init__() takes exactly 1 positional argument (0 given)"),
    (lambda p: FenceNative._define_protos(1, 2), "_define_protos() takes exactly 1 positional argument (2 given)"),
    (lambda p: FenceNative._define_protos(slf=1), "_define_protos() got an unexpected keyword argument 'slf'"),
]


@pytest.mark.parametrize("call, message", ARGUMENT_ERRORS)
def test_argument_errors_have_the_interpreters_texts_and_one_entry(probe, call, message):
    name = message.split("(")[0]
    owner = "zeviz_probe.Probe" if name in ("defaults", "twice") else "model.zeviz_model.paddock.FenceNative"
    assert_argument_error(lambda: call(probe.Probe()), message, owner)


# (args, kwargs, bound result); every parameter, `self` included, may come by keyword.
ARGUMENT_BINDINGS = [
    ((1,), {}, (1, 1, None)),
    ((1, 2, 3), {}, (1, 2, 3)),
    ((), {"a": 1, "c": 3}, (1, 1, 3)),
    ((1,), {"c": 3, "b": 2}, (1, 2, 3)),
    ((), {"".join(["a"]): 7}, (7, 1, None)),  # a keyword that is not the interned text
]


@pytest.mark.parametrize("args, kwargs, expected", ARGUMENT_BINDINGS)
def test_arguments_bind_by_position_and_keyword(probe, args, kwargs, expected):
    p = probe.Probe()
    result = p.defaults(*args, **kwargs)
    assert result == expected
    assert probe.Probe.defaults(p, *args, **kwargs) == expected
    if not args:
        assert probe.Probe.defaults(self=p, **kwargs) == expected


def test_self_is_not_checked(probe):
    assert probe.Probe.defaults(None, 5) == (5, 1, None)


def test_defaults_are_fixed_at_load(probe):
    method = probe.Probe.defaults
    assert method.__defaults__ == (1, None) and method.__kwdefaults__ is None
    assert FenceNative.__init__.__defaults__ is None
    with pytest.warns(RuntimeWarning) as caught:
        method.__defaults__ = (7, 8)
    assert len(caught) == 1
    try:
        assert method.__defaults__ == (7, 8)
        result = probe.Probe().defaults(0)
        assert result == (0, 1, None)
        with pytest.warns(RuntimeWarning):
            method.__kwdefaults__ = {"b": 3}
        assert method.__kwdefaults__ == {"b": 3}
        assert probe.Probe().defaults(0) == (0, 1, None)
        with pytest.raises(TypeError, match="__defaults__ must be set to a tuple object"):
            method.__defaults__ = [1]
        with warnings.catch_warnings():
            warnings.simplefilter("error", RuntimeWarning)
            with pytest.raises(RuntimeWarning):
                method.__defaults__ = (9, 9)
        assert method.__defaults__ == (7, 8)
    finally:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", RuntimeWarning)
            method.__defaults__ = (1, None)
            method.__kwdefaults__ = None


def test_introspection_attributes():
    method = FenceNative._define_protos
    assert method.__name__ == "_define_protos"
    assert method.__qualname__ == "FenceNative._define_protos"
    assert method.__module__ == "model.zeviz_model.paddock"
    assert method.__doc__ is None
    assert method.__globals__ is vars(paddock)
    assert method.__dict__ == {} and method.__annotations__ == {}
    method.note = 1
    assert method.__dict__ == {"note": 1}
    del method.note
    code = method.__code__
    assert (code.co_name, code.co_qualname, code.co_filename) == (
        "_define_protos", "_define_protos", "model/zeviz_model/paddock")
    assert code.co_varnames == ("self", "u")
    assert (code.co_argcount, code.co_posonlyargcount, code.co_kwonlyargcount) == (1, 0, 0)
    assert code.co_flags & inspect.CO_OPTIMIZED and code.co_flags & inspect.CO_NEWLOCALS
    assert not code.co_flags & (inspect.CO_GENERATOR | inspect.CO_VARARGS | inspect.CO_VARKEYWORDS)
    assert FenceNative.__init__.__code__.co_varnames == ("self", "WINDOWPOS", "MSLLHOOKSTRUCT")
    dis.dis(code, file=open("/dev/null", "w"))  # a well-formed code object
    assert str(inspect.signature(method)) == "(self)"


def test_attribute_assignment_follows_the_interpreters_rules():
    method = FenceNative._define_protos
    for attribute in ("__name__", "__qualname__"):
        with pytest.raises(TypeError, match=f"{attribute} must be set to a string object"):
            setattr(method, attribute, 3)
    with pytest.raises(AttributeError):
        method.__globals__ = {}
    with pytest.raises(TypeError, match="__code__ must be set to a code object"):
        method.__code__ = None


def test_one_function_type_binds_like_a_function(probe):
    method_type = type(FenceNative.__init__)
    assert type(probe.Probe.defaults) is method_type  # shared by the modules of the process
    with pytest.raises(TypeError):
        method_type()
    p = probe.Probe()
    bound = p.defaults
    assert isinstance(bound, types.MethodType) and bound.__self__ is p
    assert bound.__func__ is probe.Probe.defaults is vars(probe.Probe)["defaults"]
    assert isinstance(vars(probe.Probe)["twice"], staticmethod)
    assert p.twice(2) == probe.Probe.twice(2) == 4
    assert weakref.ref(FenceNative.__init__)() is FenceNative.__init__


def local_function():
    def inner():
        pass
    return inner


def test_copies_are_the_method_itself_and_pickles_name_it(probe):
    methods = [FenceNative.enable_drop, FenceNative.__init__, probe.Probe.defaults, probe.Probe.twice]
    for method in methods:
        assert copy.copy(method) is method and copy.deepcopy(method) is method
        for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
            assert pickle.loads(pickle.dumps(method, protocol)) is method
    nested = copy.deepcopy({"m": methods, "t": (FenceNative.release, [1])})
    assert nested["m"] == methods and nested["t"][0] is FenceNative.release
    # By name, as a function of the interpreter's: the pickle holds the module and qualified name.
    assert b"model.zeviz_model.paddock" in pickle.dumps(FenceNative.enable_drop, 4)
    assert b"FenceNative.enable_drop" in pickle.dumps(FenceNative.enable_drop, 4)


def test_an_inner_function_pickles_no_better_than_a_local_function(probe):
    with pytest.raises(Exception) as local:
        pickle.dumps(local_function())
    with pytest.raises(type(local.value), match="local object"):
        pickle.dumps(probe.Probe().make_counter(1))
    counter = probe.Probe().make_counter(1)
    assert copy.copy(counter) is counter and copy.deepcopy(counter) is counter


CLASS_ATTRIBUTES = {
    "GWL_EXSTYLE": -20, "GWLP_WNDPROC": -4, "WS_EX_NOACTIVATE": 0x08000000,
    "WS_EX_TOOLWINDOW": 0x80, "WS_EX_APPWINDOW": 0x40000, "HWND_TOP": 0, "SWP_NOSIZE": 1,
    "SWP_NOMOVE": 2, "SWP_NOZORDER": 4, "SWP_NOACTIVATE": 0x10, "SWP_NOOWNERZORDER": 0x200,
    "SWP_ASYNCWINDOWPOS": 0x4000, "WM_WINDOWPOSCHANGING": 0x46, "GW_HWNDPREV": 3,
    "WM_DROPFILES": 0x233, "WM_SYSCOMMAND": 0x112, "WM_MOUSEWHEEL": 0x20A,
    "WM_LBUTTONDOWN": 0x201, "WM_RBUTTONDOWN": 0x204, "WM_TIMER": 0x113, "SC_MINIMIZE": 0xF020,
    "SW_HIDE": 0, "SW_SHOWNA": 8, "SW_SHOWNOACTIVATE": 4, "WH_MOUSE_LL": 14, "GA_PARENT": 1,
    "HOOK_REFRESH_MS": 30000,
}

METHODS = [
    "__init__", "_define_protos", "find_hwnd", "is_window", "is_visible", "get_parent", "get_rect",
    "get_cursor_pos", "get_dpi", "is_minimized", "set_desktop_exstyle", "show_no_activate", "hide",
    "restore_no_activate", "desktop_host", "attach_to_desktop", "parent_ok", "attach_input_chain",
    "raise_in_parent", "needs_raise", "move_resize", "set_corner_radius", "set_drop_callback",
    "set_wheel_callback", "set_click_callback", "install_wheel_scroll", "_hook", "_wheel_thread",
    "_fence_at", "_ll_mouse", "enable_drop", "_handle_drop", "release"]


def test_the_class_is_made_like_a_class_statement():
    assert type(FenceNative) is type and FenceNative.__bases__ == (object,)
    assert FenceNative.__module__ == "model.zeviz_model.paddock"
    assert FenceNative.__qualname__ == "FenceNative" and FenceNative.__doc__ is None
    assert list(vars(FenceNative)) == [
        "__module__", *CLASS_ATTRIBUTES, *METHODS, "__dict__", "__weakref__", "__doc__"]
    assert {name: getattr(FenceNative, name) for name in CLASS_ATTRIBUTES} == CLASS_ATTRIBUTES
    instance = FenceNative.__new__(FenceNative)
    assert weakref.ref(instance)() is instance and vars(instance) == {}


def test_a_keyword_name_that_is_not_a_text(probe):
    # The interpreter refuses such a call before it reaches a method; a C caller can still make it.
    vectorcall = ctypes.pythonapi.PyObject_Vectorcall
    vectorcall.restype = ctypes.py_object
    vectorcall.argtypes = [ctypes.py_object, ctypes.POINTER(ctypes.py_object), ctypes.c_size_t,
                           ctypes.py_object]
    args = (ctypes.py_object * 2)(probe.Probe(), 5)
    with pytest.raises(TypeError) as info:
        vectorcall(probe.Probe.defaults, args, 1, (42,))
    assert str(info.value) == "defaults() keywords must be strings"
    assert [name for _, name in native_entries(info.value)] == ["zeviz_probe.Probe.defaults"]
