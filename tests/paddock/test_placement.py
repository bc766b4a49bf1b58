# A fence's z-order among its host's children, its place and size, and its rounded corners.
import pytest

from model.zeviz_model.paddock import FenceNative
from support import assert_argument_error, native_entries


def _calls(desktop, name):
    return [args for called, args in desktop.calls() if called == name]


def test_raise_in_parent_lets_the_zorder_change_only_during_the_call(desktop, fence, shell, zorder_proc):
    desktop.create_window("Other", "", parent=shell.progman)
    window = desktop.create_window("FenceClass", "", parent=shell.progman, proc=zorder_proc)  # below Other
    desktop.clear_calls()
    assert fence.raise_in_parent(window) is True
    assert _calls(desktop, "SetWindowPos") == [(window, 0, 0, 0, 0, 0, 0x13)]
    assert zorder_proc.seen == [True] and fence._allow_zorder == set()
    assert desktop.z_order(shell.progman)[0] == window


def test_raise_in_parent_forgets_the_handle_when_the_call_fails(fence):
    assert fence.raise_in_parent(1.5) is False  # no handle: the call raises inside
    assert fence._allow_zorder == set()
    assert fence.raise_in_parent(0) is False


@pytest.mark.parametrize("depth, expected", [(1, True), (2, True), (256, True), (257, False)])
def test_needs_raise_looks_at_most_256_windows_up(desktop, fence, shell, depth, expected):
    window = desktop.create_window("FenceClass", "")
    assert fence.attach_to_desktop(window)
    desktop.destroy_window(shell.defview)
    defview = desktop.create_window("SHELLDLL_DefView", "", parent=shell.progman)
    for _ in range(depth - 1):
        desktop.create_window("Filler", "", parent=shell.progman)  # each new child goes below
    fence.user32.SetWindowPos(window, 1, 0, 0, 0, 0, 0x13)  # the fence last: `depth` below the icon view
    assert fence.needs_raise(window) is expected
    assert fence.needs_raise(defview) is False  # nothing above the icon view


def test_needs_raise_without_host_or_icon_view(desktop, fence, shell, fence_window):
    assert fence.needs_raise(fence_window) is False  # not attached
    fence.attach_to_desktop(fence_window)
    desktop.destroy_window(shell.defview)
    desktop.clear_calls()
    assert fence.needs_raise(fence_window) is False
    assert _calls(desktop, "GetWindow") == []


# (x, y, w, h, wait) -> what SetWindowPos receives after the window's handle and NULL
MOVES = [
    ((10.9, 20, 0, -5), {}, (10, 20, 1, 1, 0x214)),
    ((10.9, 20, 0, -5), {"wait": False}, (10, 20, 1, 1, 0x4214)),
    (("30", "-7", 300.7, "200"), {"wait": 0}, (30, -7, 300, 200, 0x4214)),
    ((-3.9, 0, 1, 2), {"wait": "yes"}, (-3, 0, 1, 2, 0x214)),
]


@pytest.mark.parametrize("args, kwargs, expected", MOVES)
def test_move_resize_without_a_host(desktop, fence, fence_window, args, kwargs, expected):
    desktop.clear_calls()
    assert fence.move_resize(fence_window, *args, **kwargs) is True
    assert _calls(desktop, "SetWindowPos") == [(fence_window, 0, *expected)]
    assert _calls(desktop, "ScreenToClient") == []


def test_move_resize_in_the_hosts_client_coordinates(desktop, fence):
    host = desktop.create_window("Host", "", rect=(100, 50, 900, 650), visible=True)
    window = desktop.create_window("FenceClass", "", rect=(0, 0, 10, 10))
    fence.attach_to_desktop(window, host)
    assert fence.move_resize(window, 150, 80, 200, 100) is True
    assert desktop.window(window).rect == (150, 80, 350, 180)
    assert _calls(desktop, "SetWindowPos")[-1] == (window, 0, 50, 30, 200, 100, 0x214)


@pytest.mark.parametrize("args", [("abc", 1, 1, 1), (1, None, 1, 1), (1, 1, "wide", 1)])
def test_move_resize_with_unconvertible_values_is_false(desktop, fence, fence_window, args):
    desktop.clear_calls()
    assert fence.move_resize(fence_window, *args) is False
    assert _calls(desktop, "SetWindowPos") == []


# (radius, dpi) -> the ellipse of the region
ROUNDINGS = [(10, 96, 20), (10, 120, 24), (6, 120, 16), (1, 144, 4), ("8", 96, 16)]


@pytest.mark.parametrize("radius, dpi, ellipse", ROUNDINGS)
def test_set_corner_radius_scales_the_radius_by_dpi(desktop, fence, fence_window, radius, dpi, ellipse):
    desktop.set_window_dpi(fence_window, dpi)
    desktop.clear_calls()
    assert fence.set_corner_radius(fence_window, 300, 200, radius) is True
    assert _calls(desktop, "CreateRoundRectRgn") == [(0, 0, 300, 200, ellipse, ellipse)]
    region = desktop.window(fence_window).region
    assert region["kind"] == "roundrect" and region["ellipse"] == (ellipse, ellipse)
    assert _calls(desktop, "SetWindowRgn") == [(fence_window, region["handle"], 1)]  # redrawn at once


@pytest.mark.parametrize("radius", [0, None, -3, 0.9, ""])
def test_set_corner_radius_without_a_radius_removes_the_region(desktop, fence, fence_window, radius):
    fence.set_corner_radius(fence_window, 300, 200, 10)
    desktop.clear_calls()
    assert fence.set_corner_radius(fence_window, 300, 200, radius) is True
    assert _calls(desktop, "SetWindowRgn") == [(fence_window, 0, 1)]
    assert desktop.window(fence_window).region is None


@pytest.mark.parametrize("w, h", [(0, 100), (100, 0), (-1, 5)])
def test_set_corner_radius_of_an_empty_window_makes_no_call(desktop, fence, fence_window, w, h):
    desktop.clear_calls()
    assert fence.set_corner_radius(fence_window, w, h, 10) is False
    assert desktop.calls() == []


def test_set_corner_radius_with_uncomparable_sizes_raises(fence, fence_window):
    with pytest.raises(TypeError) as info:
        fence.set_corner_radius(fence_window, "wide", 100, 10)
    assert [name for _, name in native_entries(info.value)] == [
        "model.zeviz_model.paddock.FenceNative.set_corner_radius"]


def test_defaults_and_argument_counts(fence):
    assert FenceNative.move_resize.__defaults__ == (True,)
    assert FenceNative.attach_to_desktop.__defaults__ == (None,)
    for call, message in [
            (lambda: fence.move_resize(1, 2, 3), "move_resize() takes at least 6 positional arguments (4 given)"),
            (lambda: fence.attach_to_desktop(1, 2, 3), "attach_to_desktop() takes at most 3 positional arguments (4 given)"),
            (lambda: fence.move_resize(hwnd=1, x=2, y=3, w=4), "move_resize() takes at least 6 positional arguments (5 given)")]:
        assert_argument_error(call, message)


def test_changed_defaults_do_not_reach_calls(desktop, fence, fence_window):
    with pytest.warns(RuntimeWarning):
        FenceNative.move_resize.__defaults__ = (False,)
    try:
        desktop.clear_calls()
        fence.move_resize(fence_window, 1, 2, 3, 4)
        assert _calls(desktop, "SetWindowPos")[0][-1] == 0x214  # still waits
    finally:
        with pytest.warns(RuntimeWarning):
            FenceNative.move_resize.__defaults__ = (True,)
