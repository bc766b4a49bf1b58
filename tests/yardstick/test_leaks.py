# Every method of Yardstick, called many times on success, on failures its guards drop and with
# the wrong arguments, leaves no objects, memory blocks or references behind; the COM chain, the
# records made per instance and the callback thunks included.
import ctypes
import types

import pytest

from support import assert_no_residue, swallowing
from model.zeviz_model.yardstick import Yardstick

BAGS = "Software\\Microsoft\\Windows\\Shell\\Bags\\1\\Desktop"
MONITORS = [{"rect": (0, 0, 1920, 1080), "primary": True, "dpi": 144}, {"rect": (1920, 0, 3840, 1080)}]


def _without_prototype(y):
    y.MONITORENUMPROC = None
    return y


# Stand-ins for `self` whose label font does not unpack into three names.
FOUR_FONTS = types.SimpleNamespace(label_font=lambda: ["Segoe UI", 12, 400, 0])
NO_FONT = types.SimpleNamespace(label_font=lambda: 12)


def _live(d):
    d.set_desktop_view(icon_size=48, spacing=(114, 141))


def _chain_fails(d):
    _live(d)
    d.force_com_result("IShellBrowser::QueryActiveShellView", -2147467259)


# name: (set-up of the desktop, call, repetitions)
WORKLOADS = {
    "construction": (None, lambda y: Yardstick(), 2000),
    "_guid": (None, lambda y: y._guid("9BA05972-F6A8-11CF-A442-00A0C90A8F39"), 10000),
    "_guid, malformed": (None, swallowing(ValueError, lambda y: y._guid("nope")), 10000),
    "_vcall, NULL": (None, swallowing(ValueError, lambda y: y._vcall(None, 0, ())), 10000),
    "_release, NULL holders": (None, lambda y: y._release(ctypes.c_void_p(), None), 10000),
    "system_dpi": (None, lambda y: y.system_dpi(), 10000),
    "_folder_view_metrics, live": (_live, lambda y: y._folder_view_metrics(), 2000),
    "_folder_view_metrics, no desktop window": (None, lambda y: y._folder_view_metrics(), 2000),
    "_folder_view_metrics, a failing step": (_chain_fails, lambda y: y._folder_view_metrics(), 2000),
    "_registry_icon_size": (lambda d: d.set_registry_value(BAGS, "IconSize", 64), lambda y: y._registry_icon_size(), 10000),
    "_registry_icon_size, missing": (None, lambda y: y._registry_icon_size(), 10000),
    "label_font": (None, lambda y: y.label_font(), 10000),
    "icon_metrics, live": (_live, lambda y: y.icon_metrics(), 2000),
    "icon_metrics, from the registry": (None, lambda y: y.icon_metrics(), 2000),
    "monitors": (lambda d: d.set_monitors(MONITORS), lambda y: y.monitors(), 4000),
    "monitors, fallback": (lambda d: d.set_monitors([]), lambda y: y.monitors(), 4000),
    "monitor_for_point": (None, lambda y: y.monitor_for_point([{"x": 0, "y": 0, "w": 9, "h": 9}] * 3, 50, 50), 10000),
    "monitor_for_point, missing key": (None, swallowing(KeyError, lambda y: y.monitor_for_point([{}], 0, 0)), 10000),
    "wallpaper": (None, lambda y: y.wallpaper(), 10000),
    "_release, an integer": (None, swallowing(AttributeError, lambda y: y._release(ctypes.c_void_p(), 5)), 10000),
    "monitors, no callback prototype": (None, swallowing(TypeError, lambda y: _without_prototype(y).monitors()), 4000),
    "monitor_for_point, a dict": (None, swallowing(KeyError, lambda y: y.monitor_for_point({}, 0, 0)), 10000),
    "icon_metrics, a font of four values":
        (None, swallowing(ValueError, lambda y: Yardstick.icon_metrics(FOUR_FONTS)), 10000),
    "icon_metrics, a font that is no sequence":
        (None, swallowing(TypeError, lambda y: Yardstick.icon_metrics(NO_FONT)), 10000),
}
ARGUMENT_ERRORS = {
    "__init__": lambda y: Yardstick(1),
    "_guid": lambda y: y._guid(),
    "_vcall": lambda y: y._vcall(1, 2),
    "_release": lambda y: y._release(ptrs=1),
    "icon_metrics": lambda y: y.icon_metrics(1),
    "monitors": lambda y: y.monitors(x=1),
    "monitor_for_point": lambda y: y.monitor_for_point([]),
    "wallpaper": lambda y: y.wallpaper(1, 2),
}


@pytest.mark.parametrize("name", WORKLOADS)
def test_calls_leave_no_residue(ys, desktop, name):
    setup, work, repetitions = WORKLOADS[name]
    if setup:
        setup(desktop)
    assert_no_residue(lambda: work(ys), repetitions, before_measuring=desktop.clear_calls)


@pytest.mark.parametrize("name", ARGUMENT_ERRORS)
def test_argument_errors_leave_no_residue(ys, name):
    call = ARGUMENT_ERRORS[name]
    assert_no_residue(swallowing(TypeError, lambda: call(ys)), 10000)


def test_holders_that_fail_half_made_leave_no_residue(ys, monkeypatch):
    import model.zeviz_model.yardstick as module
    made = []

    def c_void_p():  # every third holder fails: the generator and two holders are dropped
        made.append(1)
        if len(made) % 3 == 0:
            raise RuntimeError("no holder")
        return ctypes.c_void_p()

    monkeypatch.setattr(module, "ctypes", types.SimpleNamespace(**{**vars(ctypes), "c_void_p": c_void_p}))
    run = swallowing(RuntimeError, lambda y: y._folder_view_metrics())
    assert_no_residue(lambda: run(ys), 4000, before_measuring=made.clear)
