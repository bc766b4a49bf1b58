# The desktop's icon grid: system DPI, the live folder view through the shell's COM objects (and
# every way that chain can fail, with each pointer released once), the registry icon size, the
# label font, and the metrics that combine them.
import builtins
import ctypes
import itertools
import types
import winreg

import pytest

from support import native_entries

E_FAIL, S_FALSE = -2147467259, 1
BAGS = "Software\\Microsoft\\Windows\\Shell\\Bags\\1\\Desktop"
FILE, YARDSTICK = "model/zeviz_model/yardstick", "model.zeviz_model.yardstick.Yardstick"
CHAIN = ["IShellWindows", "IDispatch", "IServiceProvider", "IShellBrowser", "IShellView", "IFolderView2"]


def releases(desktop):
    return [name.split("::")[0] for name, _ in desktop.calls() if name.endswith("::Release")]


def settled(desktop):
    """Every reference a caller took is given back, and the shell windows object is gone."""
    objects = desktop.com_objects()
    assert all(o["refs"] == 0 for o in objects)
    assert all(o["destroyed"] for o in objects if o["kind"] == "shell windows")
    return objects


# ---- system_dpi --------------------------------------------------------------------------------

@pytest.mark.parametrize("dpi, expected", [(96, 96), (144, 144), (192, 192), (0, 96)])
def test_system_dpi(ys, desktop, dpi, expected):
    desktop.set_system_dpi(dpi)
    assert ys.system_dpi() == expected


def test_system_dpi_without_the_function_is_96(ys, desktop):
    desktop.hide_export("user32", "GetDpiForSystem")
    assert ys.system_dpi() == 96


# ---- label_font --------------------------------------------------------------------------------

@pytest.mark.parametrize("face, height, weight, expected", [
    ("Segoe UI", -12, 400, ("Segoe UI", 12, 400)),
    ("Tahoma", -16, 700, ("Tahoma", 16, 700)),
    ("Segoe UI", 0, 400, ("Segoe UI", 12, 400)),
    ("Segoe UI", -40, 400, ("Segoe UI", 28, 400)),
    ("Segoe UI", -5, 400, ("Segoe UI", 9, 400)),
    ("Segoe UI", 20, 400, ("Segoe UI", 20, 400)),
    ("", -12, 400, ("Segoe UI", 12, 400)),
    ("Arial", -12, 0, ("Arial", 12, 400)),
    ("F" * 31, -12, 400, ("F" * 31, 12, 400)),
])
def test_label_font_bounds_and_defaults(ys, desktop, face, height, weight, expected):
    desktop.set_icon_title_font(face, height, weight)
    desktop.set_system_dpi(144)  # the font is asked for at 96 DPI, whatever the system's
    assert ys.label_font() == expected
    [(action, size, _, winini, dpi)] = [a for n, a in desktop.calls() if n == "SystemParametersInfoForDpi"]
    assert (action, size, winini, dpi) == (31, ctypes.sizeof(ys.LOGFONTW), 0, 96)


def test_label_font_without_the_function_makes_no_second_attempt(ys, desktop):
    desktop.hide_export("user32", "SystemParametersInfoForDpi")
    assert ys.label_font() == ("Segoe UI", 12, 400)
    assert [n for n, _ in desktop.calls()] == []


def test_label_font_when_the_call_fails(ys, desktop):
    ys.LOGFONTW = type("Short", (ctypes.Structure,), {"_fields_": [("lfHeight", ctypes.c_int)]})
    assert ys.label_font() == ("Segoe UI", 12, 400)  # a record of the wrong size is refused


# ---- _registry_icon_size -------------------------------------------------------------------------

@pytest.mark.parametrize("data, kind, expected", [
    (64, None, 64),
    (300, None, 300),  # no range here
    ("64", None, 64),
    (" 32 ", None, 32),
    (b"96", winreg.REG_BINARY, 96),
    ("big", None, 48),
    ("", None, 48),
    (["64"], None, 48),
    (b"\x40", winreg.REG_BINARY, 48),
])
def test_registry_icon_size(ys, desktop, data, kind, expected):
    desktop.set_registry_value(BAGS, "IconSize", data, kind)
    assert ys._registry_icon_size() == expected


@pytest.mark.parametrize("answer", [(64,), (64, winreg.REG_DWORD, 0), 64])
def test_registry_icon_size_takes_the_value_only_from_a_value_and_type_pair(ys, desktop, monkeypatch, answer):
    desktop.set_registry_value(BAGS, "IconSize", 64)
    monkeypatch.setattr(winreg, "QueryValueEx", lambda key, name: answer)
    assert ys._registry_icon_size() == 48


@pytest.fixture
def import_hook(monkeypatch):
    """builtins.__import__ replaced by a hook that records what each import asks and goes on."""
    asked, real = [], builtins.__import__

    def hook(name, globals=None, locals=None, fromlist=(), level=0):
        asked.append((name, globals, locals, fromlist, level))
        return real(name, globals, locals, fromlist, level)

    monkeypatch.setattr(builtins, "__import__", hook)
    return asked


@pytest.mark.parametrize("method", ["_registry_icon_size", "wallpaper"])
def test_the_registry_is_imported_through_the_import_hook_on_each_call(yardstick, ys, desktop, import_hook, method):
    def plain():
        import winreg  # noqa: F401

    plain()
    [plain_ask] = [ask for ask in import_hook if ask[0] == "winreg"]
    import_hook.clear()
    getattr(ys, method)()
    getattr(ys, method)()
    module_asks = [ask for ask in import_hook if ask[0] == "winreg"]
    assert module_asks == [("winreg", vars(yardstick), None, None, 0)] * 2
    assert plain_ask[2:] == module_asks[0][2:]  # as plain Python asks it, its own globals apart


def test_an_import_hook_that_refuses_the_registry_gives_the_default(ys, desktop, monkeypatch):
    desktop.set_registry_value(BAGS, "IconSize", 64)
    real = builtins.__import__

    def refusing(name, *args):
        if name == "winreg":
            raise ImportError("no registry here")
        return real(name, *args)

    monkeypatch.setattr(builtins, "__import__", refusing)
    assert ys._registry_icon_size() == 48


def test_registry_icon_size_missing_and_read_on_each_call(ys, desktop):
    assert ys._registry_icon_size() == 48
    desktop.set_registry_value(BAGS, "Other", 1)
    assert ys._registry_icon_size() == 48
    ys.DEFAULT_ICON = 40
    assert ys._registry_icon_size() == 40
    desktop.set_registry_value(BAGS, "IconSize", 96)
    assert ys._registry_icon_size() == 96


# ---- _folder_view_metrics ------------------------------------------------------------------------

def test_folder_view_metrics_reads_the_live_view_and_releases_newest_first(ys, desktop):
    desktop.set_desktop_view(icon_size=64, spacing=(110, 130), mode=1)
    assert ys._folder_view_metrics() == (64, 110, 130)
    assert releases(desktop) == CHAIN[::-1]
    settled(desktop)
    starts = [a for n, a in desktop.calls() if n == "CoInitializeEx"]
    assert starts == [(None, 2)]
    desktop.clear_calls()
    ys._folder_view_metrics()
    assert [n for n, _ in desktop.calls()].count("CoInitializeEx") == 0  # COM stays started


@pytest.mark.parametrize("entry, status, obtained", [
    ("CoCreateInstance", E_FAIL, 0),
    ("IShellWindows::FindWindowSW", E_FAIL, 1),
    ("IShellWindows::FindWindowSW", S_FALSE, 1),
    ("IShellWindows::FindWindowSW", 0, 1),  # success without a window object
    ("IDispatch::QueryInterface", E_FAIL, 2),
    ("IDispatch::QueryInterface", 0, 2),  # success with a NULL pointer: the next call is refused
    ("IServiceProvider::QueryService", S_FALSE, 3),
    ("IShellBrowser::QueryActiveShellView", E_FAIL, 4),
    ("IShellView::QueryInterface", E_FAIL, 5),
    ("IFolderView2::GetViewModeAndIconSize", E_FAIL, 6),
    ("IFolderView2::GetViewModeAndIconSize", S_FALSE, 6),
])
def test_folder_view_metrics_fails_at_each_step_and_releases_what_it_got(ys, desktop, entry, status, obtained):
    desktop.set_desktop_view(icon_size=64, spacing=(110, 130))
    desktop.force_com_result(entry, status)
    assert ys._folder_view_metrics() is None
    assert releases(desktop) == CHAIN[:obtained][::-1]
    settled(desktop)


def test_without_a_desktop_window_there_is_no_live_view(ys, desktop):
    assert ys._folder_view_metrics() is None
    assert releases(desktop) == ["IShellWindows"]
    settled(desktop)


def test_a_failed_spacing_is_dropped_but_the_size_stands(ys, desktop):
    desktop.set_desktop_view(icon_size=96, spacing=(150, 170))
    desktop.force_com_result("IFolderView2::GetSpacing", S_FALSE)  # it still writes the spacing
    assert ys._folder_view_metrics() == (96, 0, 0)
    settled(desktop)


def test_an_interrupt_in_the_chain_passes_on_after_the_release(ys, desktop, yardstick):
    desktop.set_desktop_view()
    real = yardstick.Yardstick._vcall

    def vcall(ptr, index, argtypes, *args):
        if index == 3:
            raise KeyboardInterrupt
        return real(ptr, index, argtypes, *args)

    ys._vcall = vcall
    with pytest.raises(KeyboardInterrupt):
        ys._folder_view_metrics()
    assert releases(desktop) == ["IServiceProvider", "IDispatch", "IShellWindows"]
    settled(desktop)


@pytest.mark.parametrize("error", [RuntimeError("no holder"), KeyboardInterrupt()])
def test_an_error_making_the_holders_passes_out_from_the_generator_expression(yardstick, ys, desktop, monkeypatch,
                                                                               error):
    desktop.set_desktop_view()
    made = []

    def c_void_p():
        made.append(1)
        if len(made) == 3:
            raise error
        return ctypes.c_void_p()

    monkeypatch.setattr(yardstick, "ctypes", types.SimpleNamespace(**{**vars(ctypes), "c_void_p": c_void_p}))
    with pytest.raises(type(error)) as info:
        ys._folder_view_metrics()
    assert native_entries(info.value) == [(FILE, f"{YARDSTICK}._folder_view_metrics"), (FILE, "genexpr")]
    assert len(made) == 3 and desktop.com_objects() == []  # nothing made, nothing to release


def test_a_failing_com_start_passes_out_and_nothing_is_made(ys, desktop):
    ys._com_init = lambda: 1 / 0
    with pytest.raises(ZeroDivisionError):
        ys.icon_metrics()
    assert desktop.com_objects() == []


# ---- icon_metrics ------------------------------------------------------------------------------

def metrics(size, cell_w, cell_h, live, font_px=12, family="Segoe UI", weight=400):
    return {"size": size, "cell_w": cell_w, "cell_h": cell_h, "font_px": font_px, "font_family": family,
            "font_weight": weight, "live": live}


# (registry IconSize or None, desktop view or None, system DPI, font (face, height, weight), expected)
ICON_METRICS = [
    (None, None, 96, None, metrics(48, 100, 99, False)),
    (300, None, 96, None, metrics(256, 423, 307, False)),
    (8, None, 96, None, metrics(16, 51, 67, False)),
    ("64", None, 96, None, metrics(64, 125, 115, False)),
    (30, None, 96, None, metrics(30, 72, 81, False)),  # 72.5 rounds to the even 72
    (None, (48, (151, 189)), 192, None, metrics(48, 76, 94, True)),  # 75.5 -> 76, 94.5 -> 94
    (None, (48, (151, 149)), 192, None, metrics(48, 76, 99, True)),  # 74.5 < 90: the formula
    (None, (48, (313, 313)), 96, None, metrics(48, 100, 99, True)),  # wider than 48 * 4 + 120
    (None, (48, (312, 90)), 96, None, metrics(48, 312, 90, True)),  # both bounds hold
    (None, (48, (69, 89)), 96, None, metrics(48, 100, 99, True)),  # just under both minimums
    (None, (48, (0, 0)), 96, None, metrics(48, 100, 99, True)),
    (32, (0, (200, 200)), 96, None, metrics(32, 76, 83, False)),  # no live size: the registry's
    (None, (600, (900, 900)), 96, None, metrics(256, 900, 900, True)),
    (None, None, 96, ("Tahoma", -20, 700), metrics(48, 100, 120, False, 20, "Tahoma", 700)),
    (None, None, 96, ("Tiny", -2, 300), metrics(48, 100, 91, False, 9, "Tiny", 300)),
]


@pytest.mark.parametrize("icon_size, view, dpi, font, expected", ICON_METRICS)
def test_icon_metrics(ys, desktop, icon_size, view, dpi, font, expected):
    if icon_size is not None:
        desktop.set_registry_value(BAGS, "IconSize", icon_size)
    if view is not None:
        desktop.set_desktop_view(icon_size=view[0], spacing=view[1])
    if font is not None:
        desktop.set_icon_title_font(*font)
    desktop.set_system_dpi(dpi)
    result = ys.icon_metrics()
    assert result == expected and list(result) == list(expected)
    assert type(result["cell_w"]) is int and type(result["cell_h"]) is int
    settled(desktop)


def test_icon_metrics_reads_the_registry_only_when_the_live_view_fails(ys, desktop, monkeypatch):
    desktop.set_desktop_view(icon_size=96, spacing=(0, 0))
    ys._registry_icon_size = lambda: pytest.fail("the registry was read")
    assert ys.icon_metrics()["live"] is True


def test_icon_metrics_without_a_system_dpi_scales_by_one(ys, desktop):
    desktop.hide_export("user32", "GetDpiForSystem")
    desktop.set_desktop_view(icon_size=48, spacing=(151, 189))
    assert ys.icon_metrics()["cell_w"] == 151


# ---- tuple unpacking, on the label font that icon_metrics unpacks ---------------------------------

class Counted:
    """Iterates `items`, then raises; counts the items handed out."""

    def __init__(self, items, then=None):
        self.items, self.then, self.taken = items, then, 0

    def __iter__(self):
        for item in self.items:
            self.taken += 1
            yield item
        if self.then:
            raise self.then


class Indexed:
    """Iterable only by the old protocol of subscripts from 0."""

    def __getitem__(self, i):
        if i < 3:
            return ("Segoe UI", 12, 400)[i]
        raise IndexError(i)


class Sized:
    """Has a length but no way to iterate."""

    def __len__(self):
        return 3


class TupleOwnOrder(tuple):
    def __iter__(self):
        return iter(("Tahoma", 20, 700))


def python_unpack(value):
    family, font_px, weight = value
    return family, font_px, weight


FONT_VALUES = [
    ("a tuple", lambda: ("Segoe UI", 12, 400)),
    ("a list", lambda: ["Segoe UI", 12, 400]),
    ("a tuple of four", lambda: ("Segoe UI", 12, 400, 1)),
    ("a list of two", lambda: ["Segoe UI", 12]),
    ("a text of two", lambda: "ab"),
    ("an endless iterator", lambda: itertools.count()),
    ("four items, then an error", lambda: Counted(["Segoe UI", 12, 400, 1], then=OSError("not read"))),
    ("three items, then an error", lambda: Counted(["Segoe UI", 12, 400], then=OSError("read"))),
    ("one item, then an error", lambda: Counted(["Segoe UI"], then=OSError("read"))),
    ("subscripts", lambda: Indexed()),
    ("a tuple subclass with its own order", lambda: TupleOwnOrder(("Segoe UI", 12, 400))),
    ("an int", lambda: 5),
    ("None", lambda: None),
    ("a length only", lambda: Sized()),
    ("a generator that fails at once", lambda: (1 / 0 for _ in range(3))),
]


@pytest.mark.parametrize("make", [make for _, make in FONT_VALUES], ids=[name for name, _ in FONT_VALUES])
def test_icon_metrics_unpacks_the_font_as_python_does(yardstick, ys, desktop, make):
    # Reading stops where the interpreter's stops: an item past the fourth is never asked for.
    expected_value, got_value = make(), make()
    ys.label_font = lambda: got_value
    try:
        expected = python_unpack(expected_value)
    except Exception as error:
        with pytest.raises(type(error)) as info:
            ys.icon_metrics()
        assert str(info.value) == str(error)
        assert native_entries(info.value)[0] == (FILE, f"{YARDSTICK}.icon_metrics")
    else:
        got = ys.icon_metrics()
        assert (got["font_family"], got["font_px"], got["font_weight"]) == expected
    if isinstance(expected_value, Counted):
        assert got_value.taken == expected_value.taken
