# Every method of FenceNative, called many thousands of times on success, on a failure its guard
# drops (or that leaves it) and with the wrong arguments, leaves no objects, memory blocks or
# references behind.
import ctypes
import types

import pytest

import winsim
from desktop_shell import Shell
from support import assert_no_residue, swallowing
from model.zeviz_model import paddock
from model.zeviz_model.paddock import FenceNative

WM_MOUSEWHEEL, WM_LBUTTONDOWN = 0x20A, 0x201


# Every window on Windows has a procedure (its class's), which subclassing replaces and release
# puts back; the fence windows here get one that answers as the default procedure.
_USER32 = ctypes.WinDLL("user32")
_USER32.DefWindowProcW.restype = ctypes.c_ssize_t
_USER32.DefWindowProcW.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_size_t, ctypes.c_ssize_t]
_CLASS_PROC = winsim.WNDPROC(lambda h, m, wp, lp: _USER32.DefWindowProcW(h, m, wp, lp))


class MSLLHOOKSTRUCT(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int32), ("y", ctypes.c_int32), ("mouseData", ctypes.c_uint32),
                ("flags", ctypes.c_uint32), ("time", ctypes.c_uint32), ("dwExtraInfo", ctypes.c_size_t)]


@pytest.fixture
def scene(desktop, monkeypatch):
    """A fence instance over the shell's desktop, with one fence window registered for drops and
    callables that do nothing; the hook thread is never started."""
    shell = Shell(desktop)
    window = desktop.create_window("FenceClass", "Fence A", parent=shell.progman, rect=(0, 0, 200, 200),
                                   visible=True, proc=_CLASS_PROC)
    other = desktop.create_window("FenceClass", "Fence B", parent=shell.progman, rect=(300, 0, 500, 200),
                                  visible=True, proc=_CLASS_PROC)
    f = FenceNative()
    f.enable_drop(window, "A")
    f.set_drop_callback(lambda fid, paths: None)
    f.set_wheel_callback(lambda fid, amount: None)
    f.set_click_callback(lambda fid: None)
    monkeypatch.setattr(paddock, "threading", types.SimpleNamespace(
        Thread=lambda target, daemon: types.SimpleNamespace(start=lambda: None)))
    wheel = MSLLHOOKSTRUCT(10, 10, (120 << 16), 0, 0, 0)
    press = MSLLHOOKSTRUCT(400, 10, 0, 0, 0, 0)
    return types.SimpleNamespace(desktop=desktop, f=f, w=window, other=other, shell=shell,
                                 wheel=ctypes.addressof(wheel), press=ctypes.addressof(press),
                                 records=(wheel, press))


def _raising(*args):
    raise ValueError("the application's callable failed")


def _drop(s):
    hdrop = s.desktop.drop_files(s.w, ["C:\\a.txt", "C:\\b.txt"])
    s.f._handle_drop(s.w, hdrop)


def _wheel_scroll(s):
    s.f._wheel_started = False
    s.f.install_wheel_scroll()


def _enable_and_release(s):
    s.f.enable_drop(s.other, "B")
    s.f.release(s.other)


_A = ctypes.ArgumentError
# name -> a call of the method that succeeds, and one that fails: dropped by the method's guard
# (returning its neutral result) or, where the method has none, leaving it as the error shown.
WORKLOADS = {
    "__init__": (lambda s: FenceNative(), None),
    "find_hwnd": (lambda s: s.f.find_hwnd("Fence A"), lambda s: s.f.find_hwnd(5)),
    "is_window": (lambda s: s.f.is_window(s.w), _A),
    "is_visible": (lambda s: s.f.is_visible(s.w), _A),
    "get_parent": (lambda s: s.f.get_parent(s.w), lambda s: s.f.get_parent("x")),
    "get_rect": (lambda s: s.f.get_rect(s.w), lambda s: s.f.get_rect("x")),
    "get_cursor_pos": (lambda s: s.f.get_cursor_pos(), None),
    "get_dpi": (lambda s: s.f.get_dpi(s.w), lambda s: s.f.get_dpi("x")),
    "is_minimized": (lambda s: s.f.is_minimized(s.w), _A),
    "set_desktop_exstyle": (lambda s: s.f.set_desktop_exstyle(s.w), lambda s: s.f.set_desktop_exstyle("x")),
    "show_no_activate": (lambda s: s.f.show_no_activate(s.w), _A),
    "hide": (lambda s: s.f.hide(s.w), lambda s: s.f.hide("x")),
    "restore_no_activate": (lambda s: s.f.restore_no_activate(s.w), _A),
    "desktop_host": (lambda s: s.f.desktop_host(), None),
    "attach_to_desktop": (lambda s: s.f.attach_to_desktop(s.w, s.shell.progman),
                          lambda s: s.f.attach_to_desktop(s.w, "x")),
    "parent_ok": (lambda s: s.f.parent_ok(s.w), _A),
    "attach_input_chain": (lambda s: s.f.attach_input_chain(s.w), lambda s: s.f.attach_input_chain("x")),
    "raise_in_parent": (lambda s: s.f.raise_in_parent(s.w), lambda s: s.f.raise_in_parent("x")),
    "needs_raise": (lambda s: s.f.needs_raise(s.w), lambda s: s.f.needs_raise("x")),
    "move_resize": (lambda s: s.f.move_resize(s.w, 10, 20, 200, 100),
                    lambda s: s.f.move_resize(s.w, "x", 20, 200, 100)),
    "set_corner_radius": (lambda s: s.f.set_corner_radius(s.w, 200, 100, 12),
                          lambda s: s.f.set_corner_radius(s.w, 200, 100, "x")),
    "set_drop_callback": (lambda s: s.f.set_drop_callback(print), None),
    "set_wheel_callback": (lambda s: s.f.set_wheel_callback(print), None),
    "set_click_callback": (lambda s: s.f.set_click_callback(print), None),
    "install_wheel_scroll": (_wheel_scroll, None),
    "_ll_mouse": (lambda s: (s.f._ll_mouse(0, WM_MOUSEWHEEL, s.wheel), s.f._ll_mouse(0, WM_LBUTTONDOWN, s.press)),
                  lambda s: (s.f.set_wheel_callback(_raising), s.f._ll_mouse(0, WM_MOUSEWHEEL, s.wheel))),
    "enable_drop": (_enable_and_release, lambda s: s.f.enable_drop(1.5, "x")),
    "_handle_drop": (_drop, lambda s: s.f._handle_drop(s.w, "x")),
    "release": (lambda s: s.f.release(s.other), None),
}


def _cases():
    for name, (success, failure) in WORKLOADS.items():
        yield pytest.param(name, "success", id=f"{name}, success")
        if failure is not None:
            yield pytest.param(name, "failure", id=f"{name}, failure")


@pytest.mark.parametrize("name, kind", _cases())
def test_calls_leave_no_residue(scene, name, kind):
    success, failure = WORKLOADS[name]
    if kind == "success":
        work = lambda: success(scene)
    elif isinstance(failure, type):
        method = getattr(scene.f, name)
        work = swallowing(failure, lambda: method("x"))
    else:
        work = lambda: failure(scene)
    assert_no_residue(work, 10000, before_measuring=scene.desktop.clear_calls)


@pytest.mark.parametrize("name", WORKLOADS)
def test_argument_errors_leave_no_residue(scene, name):
    method = FenceNative if name == "__init__" else getattr(scene.f, name)
    too_many = (1,) * 9
    assert_no_residue(swallowing(TypeError, lambda: method(*too_many)), 10000)
