# user32's window longs, window procedures (subclassing and the default procedure) and the
# sharing of input between threads.
import ctypes
import threading

import pytest

import winsim
from winapi import STYLESTRUCT

GWL_EXSTYLE, GWL_STYLE, GWLP_WNDPROC, GWLP_HINSTANCE, GWLP_ID, GWLP_USERDATA = -20, -16, -4, -6, -12, -21
WS_EX_ACCEPTFILES, WS_EX_TOOLWINDOW, WS_EX_APPWINDOW, WS_POPUP = 0x10, 0x80, 0x40000, 0x80000000
WM_STYLECHANGING, WM_STYLECHANGED, WM_SYSCOMMAND, WM_CLOSE = 0x7C, 0x7D, 0x112, 0x10
WM_SIZE, WM_MOVE, WM_WINDOWPOSCHANGED = 0x5, 0x3, 0x47
SC_MINIMIZE, SC_RESTORE = 0xF020, 0xF120
WS_EX_TOPMOST, WS_CLIPSIBLINGS = 0x8, 0x04000000


def address(proc):
    return ctypes.cast(proc, ctypes.c_void_p).value


def test_exstyle_change_sends_stylechanging_that_may_edit(user32, desktop, recorder):
    rec = recorder(keep={WM_STYLECHANGING, WM_STYLECHANGED})

    def changing(wp, lp):
        STYLESTRUCT.from_address(lp).styleNew |= WS_EX_ACCEPTFILES

    rec.on[WM_STYLECHANGING] = changing
    h = desktop.create_window("W", "", exstyle=WS_EX_APPWINDOW, proc=rec.proc)
    ctypes.set_last_error(0)
    assert user32.SetWindowLongPtrW(h, GWL_EXSTYLE, WS_EX_TOOLWINDOW) == WS_EX_APPWINDOW
    assert desktop.window(h).exstyle == WS_EX_TOOLWINDOW | WS_EX_ACCEPTFILES
    assert [(m, wp & 0xFFFFFFFF) for m, wp, _ in rec.messages] == [
        (WM_STYLECHANGING, GWL_EXSTYLE & 0xFFFFFFFF), (WM_STYLECHANGED, GWL_EXSTYLE & 0xFFFFFFFF)]
    assert user32.GetWindowLongW(h, GWL_EXSTYLE) == WS_EX_TOOLWINDOW | WS_EX_ACCEPTFILES


@pytest.mark.parametrize("index, style, exstyle, value, changing, changed", [
    # WS_EX_TOPMOST is ignored either way; WM_STYLECHANGED tells the style the window got.
    (GWL_EXSTYLE, 0, 0, WS_EX_TOPMOST | WS_EX_TOOLWINDOW, (0, 0x88), (0, 0x80)),
    (GWL_EXSTYLE, 0, WS_EX_TOPMOST, 0, (0x8, 0), (0x8, 0x8)),
    # A window without WS_CHILD keeps WS_CLIPSIBLINGS.
    (GWL_STYLE, WS_POPUP | WS_CLIPSIBLINGS, 0, WS_POPUP, (0x84000000, 0x80000000), (0x84000000, 0x84000000)),
])
def test_stylechanged_carries_the_style_the_window_got(user32, desktop, recorder, index, style, exstyle, value,
                                                       changing, changed):
    rec = recorder(keep=set())
    seen = {}

    def note(msg):
        def handler(wp, lp):
            change = STYLESTRUCT.from_address(lp)
            seen[msg] = (change.styleOld, change.styleNew)
        return handler

    for msg in (WM_STYLECHANGING, WM_STYLECHANGED):
        rec.on[msg] = note(msg)
    h = desktop.create_window("W", "", style=style, exstyle=exstyle, proc=rec.proc)
    user32.SetWindowLongPtrW(h, index, value)
    assert seen == {WM_STYLECHANGING: changing, WM_STYLECHANGED: changed}


def test_styles_come_back_zero_extended_in_long_ptr(user32, desktop):
    h = desktop.create_window("W", "", style=WS_POPUP)
    assert user32.GetWindowLongPtrW(h, GWL_STYLE) == WS_POPUP
    assert user32.GetWindowLongW(h, GWL_STYLE) == WS_POPUP - (1 << 32)


def test_success_with_previous_zero_leaves_last_error(user32, desktop):
    h = desktop.create_window("W", "")
    ctypes.set_last_error(4321)
    assert user32.SetWindowLongPtrW(h, GWLP_USERDATA, 99) == 0
    assert ctypes.get_last_error() == 4321
    assert user32.GetWindowLongPtrW(h, GWLP_USERDATA) == 99


@pytest.mark.parametrize("call, error", [
    (lambda u, h: u.GetWindowLongPtrW(h, 8), 1413),        # no extra window bytes
    (lambda u, h: u.SetWindowLongPtrW(h, -30, 1), 1413),
    (lambda u, h: u.GetWindowLongW(h, GWLP_WNDPROC), 1413),  # 32 bits cannot carry a pointer
    (lambda u, h: u.SetWindowLongW(h, GWLP_WNDPROC, 1), 1413),
    (lambda u, h: u.GetWindowLongW(h, GWLP_HINSTANCE), 1413),
])
def test_bad_index_fails(user32, desktop, call, error):
    h = desktop.create_window("W", "")
    ctypes.set_last_error(0)
    assert call(user32, h) == 0
    assert ctypes.get_last_error() == error


def default_procedure(user32):
    return ctypes.cast(user32.DefWindowProcW, ctypes.c_void_p).value


def test_a_window_made_without_a_procedure_has_its_classs_the_default_one(user32, desktop):
    h = desktop.create_window("W", "", visible=True)
    assert default_procedure(user32) and desktop.window(h).proc == default_procedure(user32)
    assert user32.GetWindowLongPtrW(h, GWLP_WNDPROC) == default_procedure(user32)
    desktop.clear_calls()
    user32.SetWindowPos(h, 0, 5, 5, 10, 10, 0)  # its messages go to the default behaviour unlogged
    assert [name for name, _ in desktop.calls()] == ["SetWindowPos"]


def test_subclassing_returns_previous_procedure_and_chains(user32, desktop, recorder):
    h = desktop.create_window("W", "")  # the default procedure at first
    first = recorder()
    assert user32.SetWindowLongPtrW(h, GWLP_WNDPROC, address(first.proc)) == default_procedure(user32)
    seen = []

    def sub(hwnd, msg, wp, lp):
        seen.append(msg)
        return user32.CallWindowProcW(previous, hwnd, msg, wp, lp)

    sub_proc = winsim.WNDPROC(sub)
    previous = user32.SetWindowLongPtrW(h, GWLP_WNDPROC, address(sub_proc))
    assert previous == address(first.proc)
    assert user32.GetWindowLongPtrW(h, GWLP_WNDPROC) == address(sub_proc)
    first.on[0x400] = lambda wp, lp: wp + lp
    assert user32.CallWindowProcW(address(sub_proc), h, 0x400, 40, 2) == 42
    assert seen == [0x400] and first.names() == [0x400]


def test_subclassing_another_process_window_is_denied(user32, desktop, recorder):
    h = desktop.create_window("Explorer", "", process_id=1)
    assert user32.SetWindowLongPtrW(h, GWLP_WNDPROC, address(recorder().proc)) == 0
    assert ctypes.get_last_error() == 5
    assert desktop.window(h).proc == default_procedure(user32)


@pytest.mark.parametrize("index, value", [(GWLP_ID, 7), (GWLP_HINSTANCE, 1 << 40), (GWLP_USERDATA, -5)])
def test_plain_longs_round_trip(user32, desktop, index, value):
    h = desktop.create_window("W", "")
    user32.SetWindowLongPtrW(h, index, value)
    assert user32.GetWindowLongPtrW(h, index) == value


def test_def_window_proc_minimizes_on_sc_minimize(user32, desktop, recorder):
    rec = recorder(keep={WM_WINDOWPOSCHANGED})
    h = desktop.create_window("W", "", rect=(0, 0, 300, 200), proc=rec.proc, visible=True)
    assert user32.DefWindowProcW(h, WM_SYSCOMMAND, SC_MINIMIZE | 0x2, 0) == 0  # low bits are ignored
    assert user32.IsIconic(h) == 1
    assert rec.names() == [WM_WINDOWPOSCHANGED]
    user32.DefWindowProcW(h, WM_SYSCOMMAND, SC_RESTORE, 0)
    assert user32.IsIconic(h) == 0 and desktop.window(h).rect == (0, 0, 300, 200)


def test_default_procedure_turns_windowposchanged_into_size_and_move(user32, desktop, recorder):
    rec = recorder(keep={WM_SIZE, WM_MOVE})
    rec.on[WM_WINDOWPOSCHANGED] = lambda wp, lp: user32.DefWindowProcW(handle[0], WM_WINDOWPOSCHANGED, wp, lp)
    handle = [desktop.create_window("W", "", proc=rec.proc)]
    user32.SetWindowPos(handle[0], None, 3, 4, 30, 40, 0x14)
    assert rec.messages == [(WM_MOVE, 0, (4 << 16) | 3), (WM_SIZE, 0, (40 << 16) | 30)]


def test_def_window_proc_close_destroys(user32, desktop):
    h = desktop.create_window("W", "")
    user32.DefWindowProcW(h, WM_SYSCOMMAND, 0xF060, 0)
    assert user32.IsWindow(h) == 0


def other_thread_id():
    ids = []
    t = threading.Thread(target=lambda: ids.append(threading.get_native_id()))
    t.start()
    t.join()
    return ids[0]


def test_attach_thread_input(user32, desktop):
    me = threading.get_native_id()
    other = other_thread_id()
    desktop.create_window("W", "", thread_id=other)  # its thread now has a queue
    user32.IsWindow(None)  # so has ours, after a first USER call
    assert user32.AttachThreadInput(me, other, True) == 1
    assert desktop.input_attached(other, me)
    assert user32.AttachThreadInput(me, other, False) == 1
    assert not desktop.input_attached(me, other)


@pytest.mark.parametrize("case", ["self", "no queue", "detach unattached"])
def test_attach_thread_input_failures(user32, desktop, case):
    me = threading.get_native_id()
    other = other_thread_id()
    user32.IsWindow(None)
    if case != "no queue":
        desktop.give_thread_queue(other)
    target, attach = {"self": (me, True), "no queue": (other, True), "detach unattached": (other, False)}[case]
    assert user32.AttachThreadInput(me, target, attach) == 0
    assert ctypes.get_last_error() == 87
