# The mouse-hook thread: wheel turns over fences reach the wheel callable and are swallowed,
# button presses reach the click callable with the fence under the pointer, and the thread's
# timer re-installs the hook. Events are injected through winsim and run on the hook thread.
import ctypes
import threading
import time
from ctypes import wintypes

import pytest

WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN = 0x200, 0x201, 0x202, 0x204
WM_MBUTTONDOWN, WM_MOUSEWHEEL, WM_MOUSEHWHEEL, WM_QUIT = 0x207, 0x20A, 0x20E, 0x12


def wheel_data(notches):
    return ((120 * notches) & 0xFFFF) << 16


def wait_for(condition, seconds=5.0):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("the hook thread did not get there in time")
        time.sleep(0.002)


@pytest.fixture
def hooked(desktop, fence):
    """`fence` with its hook thread running; the thread is ended after the test."""
    fence.install_wheel_scroll()
    wait_for(lambda: desktop.hooks())
    (_, thread_id), = desktop.hooks()
    wait_for(lambda: desktop.timers(thread_id))  # the thread's last step before its message loop
    yield thread_id
    desktop.post_thread_message(thread_id, WM_QUIT)
    for thread in threading.enumerate():
        if thread.native_id == thread_id:
            thread.join(5)
            assert not thread.is_alive()


@pytest.fixture
def fences(desktop, fence):
    """Fence "A" at (0,0)-(200,200), and a fence registered with id 0 beside it."""
    a = desktop.create_window("FenceClass", "A", rect=(0, 0, 200, 200), visible=True)
    zero = desktop.create_window("FenceClass", "zero", rect=(300, 0, 500, 200), visible=True)
    fence.enable_drop(a, "A")
    fence.enable_drop(zero, 0)
    return a


def test_the_hook_thread_installs_its_hook_and_timer(desktop, fence, hooked):
    assert fence._wheel_started is True and fence._wheel_hook
    assert isinstance(fence._wheel_proc, fence.HOOKPROC)
    assert fence.hook_installed_at > 0.0
    assert [ms for _, ms, _ in desktop.timers(hooked)] == [30000]


def test_install_wheel_scroll_starts_one_thread_only(desktop, fence, hooked):
    before = threading.active_count()
    assert fence.install_wheel_scroll() is None
    assert threading.active_count() == before and len(desktop.hooks()) == 1


@pytest.mark.parametrize("depth, found", [(0, True), (7, True), (8, False)])
def test_a_wheel_turn_over_a_fence_and_up_to_seven_levels_below(desktop, fence, fences, hooked, depth, found):
    turns = []
    fence.set_wheel_callback(lambda fid, amount: turns.append((fid, amount)))
    window = fences
    for _ in range(depth):  # the innermost is under the pointer
        window = desktop.create_window("Child", "", parent=window, rect=(0, 0, 200, 200), visible=True)
    assert desktop.inject_mouse(WM_MOUSEWHEEL, 50, 50, wheel_data(1) | 0x1234) is found
    assert turns == ([("A", 120)] if found else [])


@pytest.mark.parametrize("notches, amount", [(1, 120), (-1, -120), (3, 360), (-2, -240)])
def test_the_wheel_amount_is_signed(desktop, fence, fences, hooked, notches, amount):
    turns = []
    fence.set_wheel_callback(lambda fid, value: turns.append(value))
    assert desktop.inject_mouse(WM_MOUSEWHEEL, 10, 10, wheel_data(notches) | 0xFFFF) is True
    assert turns == [amount]


def test_a_record_declaring_the_wheel_field_signed_gives_the_same_amount(desktop, fence, fences):
    class Signed(ctypes.Structure):
        _fields_ = [("pt", wintypes.POINT), ("mouseData", ctypes.c_int32), ("flags", wintypes.DWORD),
                    ("time", wintypes.DWORD), ("dwExtraInfo", ctypes.c_size_t)]

    fence.MSLLHOOKSTRUCT = Signed
    turns = []
    fence.set_wheel_callback(lambda fid, amount: turns.append((fid, amount)))
    record = Signed(wintypes.POINT(10, 10), ctypes.c_int32(wheel_data(-1)).value)
    assert record.mouseData < 0
    assert fence._ll_mouse(0, WM_MOUSEWHEEL, ctypes.addressof(record)) == 1
    assert turns == [("A", -120)]


def test_a_fence_with_id_zero_is_a_hit(desktop, fence, fences, hooked):
    turns = []
    fence.set_wheel_callback(lambda fid, amount: turns.append(fid))
    assert desktop.inject_mouse(WM_MOUSEWHEEL, 400, 50, wheel_data(1)) is True
    assert turns == [0]


def test_wheel_turns_without_callable_off_fences_and_with_a_raising_callable(desktop, fence, fences, hooked):
    assert desktop.inject_mouse(WM_MOUSEWHEEL, 10, 10, wheel_data(1)) is True  # swallowed, nothing called
    fence.set_wheel_callback(lambda fid, amount: 1 / 0)
    assert desktop.inject_mouse(WM_MOUSEWHEEL, 10, 10, wheel_data(1)) is False  # passed on
    assert desktop.inject_mouse(WM_MOUSEWHEEL, 900, 900, wheel_data(1)) is False  # no fence there


def test_without_fences_a_wheel_turn_makes_no_hit_test(desktop, fence, hooked):
    turns = []
    fence.set_wheel_callback(lambda *args: turns.append(args))
    desktop.clear_calls()
    assert desktop.inject_mouse(WM_MOUSEWHEEL, 10, 10, wheel_data(1)) is False
    assert "WindowFromPoint" not in [name for name, _ in desktop.calls()] and turns == []


@pytest.mark.parametrize("message, x, expected", [
    (WM_LBUTTONDOWN, 10, ["A"]), (WM_RBUTTONDOWN, 10, ["A"]), (WM_LBUTTONDOWN, 900, [None]),
    (WM_LBUTTONUP, 10, []), (WM_MBUTTONDOWN, 10, []), (WM_MOUSEHWHEEL, 10, []), (WM_MOUSEMOVE, 10, []),
])
def test_button_presses_reach_the_click_callable_and_pass_on(desktop, fence, fences, hooked, message, x, expected):
    clicks = []
    fence.set_click_callback(clicks.append)
    assert desktop.inject_mouse(message, x, 10) is False
    assert clicks == expected


def test_a_press_without_fences_reports_none(desktop, fence, hooked):
    clicks = []
    fence.set_click_callback(clicks.append)
    assert desktop.inject_mouse(WM_LBUTTONDOWN, 10, 10) is False
    assert clicks == [None]


@pytest.mark.parametrize("message", [WM_MOUSEWHEEL, WM_LBUTTONDOWN, WM_RBUTTONDOWN])
def test_an_event_without_its_record_only_passes_on(isolated, message):
    code, lines, errors = isolated("""
        fence_window = d.create_window("FenceClass", "A", rect=(0, 0, 200, 200), visible=True)
        assert f.enable_drop(fence_window, "A")
        called = []
        f.set_wheel_callback(lambda *args: called.append(args))
        f.set_click_callback(lambda *args: called.append(args))
        d.clear_calls()
        print(f._ll_mouse(0, %d, 0), called, d.calls())
    """ % message)
    assert (code, lines) == (0, ["0 [] [('CallNextHookEx', (0, 0, %d, 0))]" % message]), errors


def test_a_negative_code_only_passes_the_event_on(desktop, fence, fences):
    fence.set_click_callback(lambda fid: pytest.fail("called"))
    desktop.clear_calls()
    assert fence._ll_mouse(-1, WM_LBUTTONDOWN, 0) == 0
    assert desktop.calls() == [("CallNextHookEx", (0, -1, WM_LBUTTONDOWN, 0))]


def test_the_timer_reinstalls_the_hook(desktop, fence, hooked):
    first, stamp = fence._wheel_hook, fence.hook_installed_at
    time.sleep(0.01)
    assert desktop.fire_timers(hooked) == 1
    wait_for(lambda: fence.hook_installed_at > stamp)
    wait_for(lambda: fence._wheel_hook != first)
    assert [hook for hook, _ in desktop.hooks()] == [fence._wheel_hook]
    assert ("UnhookWindowsHookEx", (first,)) in desktop.calls()


def test_every_press_is_seen_once_while_the_hook_is_renewed(desktop, fence, fences, hooked):
    clicks = []
    fence.set_click_callback(clicks.append)
    stop = threading.Event()

    def renew():
        while not stop.is_set():
            desktop.fire_timers(hooked)
            time.sleep(0.0005)

    renewer = threading.Thread(target=renew)
    renewer.start()
    try:
        presses = 3000
        for _ in range(presses):
            desktop.inject_mouse(WM_LBUTTONDOWN, 10, 10)
    finally:
        stop.set()
        renewer.join()
    renewals = sum(1 for name, _ in desktop.calls() if name == "SetWindowsHookExW") - 1
    assert renewals > 50  # the hook was renewed all along
    assert len(clicks) == presses and set(clicks) == {"A"}
    wait_for(lambda: len(desktop.hooks()) == 1)


def test_the_setters_store_any_value(fence):
    for setter, attribute in ((fence.set_drop_callback, "_drop_cb"), (fence.set_wheel_callback, "_wheel_cb"),
                              (fence.set_click_callback, "_click_cb")):
        marker = object()
        assert setter(marker) is None and getattr(fence, attribute) is marker
        setter(cb=None)
        assert getattr(fence, attribute) is None
