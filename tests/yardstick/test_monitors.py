# The monitors as the system reports them, primary first, with the fallback from the screen size,
# and the monitor that holds (or lies nearest to) a point.
import pytest

from support import native_entries, replacing

E_INVALIDARG = -2147024809
KEYS = ["x", "y", "w", "h", "wx", "wy", "ww", "wh", "dpi", "primary"]


def entry(x, y, w, h, work=None, dpi=96, primary=False):
    wx, wy, ww, wh = work or (x, y, w, h)
    return dict(zip(KEYS, (x, y, w, h, wx, wy, ww, wh, dpi, primary)))


def monitor(x, y, w, h, **more):
    return {"rect": (x, y, x + w, y + h), **more}


def test_entries_carry_rectangle_work_area_dpi_and_flag(ys, desktop):
    desktop.set_monitors([monitor(0, 0, 2560, 1440, work=(0, 0, 2560, 1400), primary=True, dpi=144)])
    [m] = ys.monitors()
    assert m == entry(0, 0, 2560, 1440, (0, 0, 2560, 1400), 144, True) and list(m) == KEYS
    assert all(type(m[k]) is int for k in KEYS[:-1]) and m["primary"] is True


@pytest.mark.parametrize("reported, expected_x", [
    # a primary monitor comes first although a second one lies to its left
    ([monitor(-1920, 0, 1920, 1080), monitor(0, 0, 1920, 1080, primary=True)], [0, -1920]),
    # others by x, then y
    ([monitor(3000, 0, 10, 10), monitor(1000, 500, 10, 10), monitor(1000, 0, 10, 10)], [1000, 1000, 3000]),
])
def test_monitors_sort_primary_first_then_by_x_and_y(ys, desktop, reported, expected_x):
    desktop.set_monitors(reported)
    got = ys.monitors()
    assert [m["x"] for m in got] == expected_x
    assert got[0]["primary"] is any(r.get("primary", False) for r in reported)


def test_equal_monitors_keep_the_systems_order(ys, desktop):
    desktop.set_monitors([monitor(0, 0, 10, 10, dpi=120), monitor(0, 0, 10, 10, dpi=144), monitor(-5, 0, 5, 5)])
    assert [m["dpi"] for m in ys.monitors()] == [96, 120, 144]


@pytest.mark.parametrize("monitors, expected", [
    ([], entry(0, 0, 1920, 1080, (0, 0, 1920, 1032), 96, True)),
    ([monitor(0, 0, 2560, 1440, primary=True, info=False)], entry(0, 0, 2560, 1440, (0, 0, 2560, 1392), 96, True)),
])
def test_without_a_usable_monitor_the_screen_size_gives_one_entry(ys, desktop, monitors, expected):
    desktop.set_monitors(monitors)
    assert ys.monitors() == [expected]


def test_a_monitor_without_information_is_left_out(ys, desktop):
    desktop.set_monitors([monitor(0, 0, 10, 10, info=False), monitor(10, 0, 10, 10)])
    assert [m["x"] for m in ys.monitors()] == [10]


@pytest.mark.parametrize("more, dpi", [({"dpi": 144}, 144), ({"dpi": 0}, 96), ({"dpi_status": E_INVALIDARG, "dpi": 144}, 96),
                                       ({"dpi_status": 1, "dpi": 144}, 96)])
def test_monitor_dpi_counts_only_a_clean_answer(ys, desktop, more, dpi):
    desktop.set_monitors([monitor(0, 0, 10, 10, **more)])
    assert ys.monitors()[0]["dpi"] == dpi


def test_without_the_monitor_dpi_function_every_monitor_is_96(ys, desktop):
    desktop.set_monitors([monitor(0, 0, 10, 10, dpi=144), monitor(10, 0, 10, 10, dpi=192)])
    desktop.hide_export("shcore", "GetDpiForMonitor")
    assert [m["dpi"] for m in ys.monitors()] == [96, 96]


def test_an_error_inside_the_callback_leaves_that_monitor_out(ys, desktop):
    desktop.set_monitors([monitor(0, 0, 10, 10), monitor(10, 0, 10, 10), monitor(20, 0, 10, 10)])
    real, asked = ys.user32, []

    def flaky(hmon, info):
        asked.append(hmon)
        if len(asked) == 2:
            raise RuntimeError("no information")
        return real.GetMonitorInfoW(hmon, info)

    ys.user32 = replacing(real, GetMonitorInfoW=flaky)
    assert [m["x"] for m in ys.monitors()] == [0, 20] and len(asked) == 3


def test_a_failing_enumeration_keeps_what_was_made_or_falls_back(ys, desktop):
    class Broken:
        def __getattr__(self, name):
            if name == "EnumDisplayMonitors":
                raise OSError("gone")
            return getattr(real, name)

    real = ys.user32
    ys.user32 = Broken()
    assert ys.monitors() == [entry(0, 0, 1920, 1080, (0, 0, 1920, 1032), 96, True)]


@pytest.mark.parametrize("prototype, error", [
    (None, TypeError),  # not callable
    (lambda cb: 1 / 0, ZeroDivisionError),
    (lambda cb: (_ for _ in ()).throw(KeyboardInterrupt), KeyboardInterrupt),
])
def test_an_error_making_the_callback_thunk_reaches_the_caller(ys, desktop, prototype, error):
    # Only the enumeration is guarded: no made-up screen stands in for a thunk that was never made.
    desktop.set_monitors([monitor(0, 0, 10, 10)])
    ys.MONITORENUMPROC = prototype
    with pytest.raises(error) as info:
        ys.monitors()
    assert native_entries(info.value) == [("model/zeviz_model/yardstick", "model.zeviz_model.yardstick.Yardstick.monitors")]
    assert "EnumDisplayMonitors" not in [name for name, _ in desktop.calls()]


# ---- monitor_for_point -------------------------------------------------------------------------

LEFT = entry(-1920, 0, 1920, 1080)
MAIN = entry(0, 0, 1920, 1080, primary=True)
ABOVE = entry(0, -1080, 1920, 1080)
FAR = entry(4000, 0, 1000, 1000)


@pytest.mark.parametrize("monitors, point, expected", [
    ([MAIN, LEFT], (0, 0), MAIN),  # left and top edges belong to the monitor
    ([MAIN, LEFT], (-1, 500), LEFT),
    ([MAIN, LEFT], (1919.5, 1079.5), MAIN),  # floats compare by value
    ([MAIN, ABOVE], (100, -1), ABOVE),
    ([MAIN], (1920, 500), MAIN),  # the right edge: outside, but nearest
    ([LEFT, MAIN], (0, 500), MAIN),  # on LEFT's right edge, which is MAIN's left edge
    ([MAIN, FAR], (2900, 10), MAIN),  # in the gap: 980 from MAIN, 1100 from FAR
    ([MAIN, FAR], (2960, 10), MAIN),  # equally far (1040 each): the earlier entry
    ([FAR, MAIN], (2960, 10), FAR),
    ([MAIN, FAR], (3100, 10), FAR),
    ([MAIN, LEFT], (-5000, -5000), LEFT),
    ([FAR], (-10**30, 10**30), FAR),  # huge numbers
    ([MAIN, dict(MAIN)], (5, 5), MAIN),  # the first that holds it, even when a later one does too
])
def test_monitor_for_point(yardstick, monitors, point, expected):
    got = yardstick.Yardstick.monitor_for_point(monitors, *point)
    assert got is next(m for m in monitors if m is expected)


def test_monitor_for_point_returns_the_lists_own_entry_on_a_class_or_instance(ys):
    only = {"x": 0, "y": 0, "w": 1, "h": 1}
    assert ys.monitor_for_point([only], 99, 99) is only
    assert type(ys).monitor_for_point(monitors=[only], x=0, y=0) is only


@pytest.mark.parametrize("monitors, point, error", [
    ([], (0, 0), IndexError),
    ([{"x": 0, "y": 0, "w": 10}], (5, 5), KeyError),
    ([{"x": "0", "y": 0, "w": 10, "h": 10}], (5, 5), TypeError),
    ([MAIN], ("5", 5), TypeError),
    (None, (0, 0), TypeError),
])
def test_monitor_for_point_lets_bad_lists_raise(yardstick, monitors, point, error):
    with pytest.raises(error):
        yardstick.Yardstick.monitor_for_point(monitors, *point)


def python_monitor_for_point(monitors, x, y):
    best = monitors[0]
    best_d = None
    for m in monitors:
        if m["x"] <= x < m["x"] + m["w"] and m["y"] <= y < m["y"] + m["h"]:
            return m
        dx = max(m["x"] - x, 0, x - (m["x"] + m["w"]))
        dy = max(m["y"] - y, 0, y - (m["y"] + m["h"]))
        d = dx * dx + dy * dy
        if best_d is None or d < best_d:
            best, best_d = m, d
    return best


class Lookup:
    """Answers subscripts only: no length, no iteration past its own __getitem__."""

    def __init__(self, items):
        self.items = items

    def __getitem__(self, key):
        return self.items[key]


@pytest.mark.parametrize("monitors", [
    {},  # a mapping: the first entry is its key 0
    {0: MAIN},
    {"x": 0},
    None,
    5,
    "",
    "ab",
    Lookup([MAIN, LEFT]),
    Lookup({0: MAIN}),
    (MAIN, LEFT),
], ids=repr)
def test_monitor_for_point_reads_its_list_as_python_does(yardstick, monitors):
    try:
        expected = python_monitor_for_point(monitors, -5, 5)
    except Exception as error:
        with pytest.raises(type(error)) as info:
            yardstick.Yardstick.monitor_for_point(monitors, -5, 5)
        assert str(info.value) == str(error)
    else:
        assert yardstick.Yardstick.monitor_for_point(monitors, -5, 5) is expected
