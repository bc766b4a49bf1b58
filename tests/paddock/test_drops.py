# A fence's window procedure (drops, minimising refused, z-order kept) and forgetting a window.
import ctypes
import gc
from ctypes import wintypes

import pytest

from support import native_entries

WM_DROPFILES, WM_SYSCOMMAND, WM_WINDOWPOSCHANGING = 0x233, 0x112, 0x46
SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE = 0xF020, 0xF030, 0xF060
SWP_NOZORDER = 4
WM_USER = 0x400


class Recorder:
    """A window's own procedure, which notes every message that reaches it."""

    def __init__(self):
        self.seen = []

    def __call__(self, hwnd, msg, wparam, lparam):
        flags = None
        if msg == WM_WINDOWPOSCHANGING:
            flags = ctypes.c_uint32.from_address(lparam + 32).value
        self.seen.append((msg, wparam, flags))
        return 0

    def messages(self):
        return [m for m, _, _ in self.seen]


@pytest.fixture
def recorder():
    return Recorder()


@pytest.fixture
def fence_window(desktop, recorder, shell):
    return desktop.create_window("FenceClass", "", parent=shell.progman, rect=(0, 0, 200, 200),
                                 visible=True, proc=recorder)


def send(fence, desktop, hwnd, msg, wparam=0, lparam=0):
    """What SendMessageW does on the window's own thread: call its current procedure."""
    return fence.user32.CallWindowProcW(desktop.window(hwnd).proc, hwnd, msg, wparam, lparam)


def pump_one(fence):
    msg = wintypes.MSG()
    assert fence.user32.GetMessageW(ctypes.byref(msg), None, 0, 0) > 0
    fence.user32.DispatchMessageW(ctypes.byref(msg))


def test_enable_drop_subclasses_once_and_registers_the_latest_id(desktop, fence, fence_window):
    original = desktop.window(fence_window).proc
    assert fence.enable_drop(0, "a") is False and fence._hwnd_fence == {}
    assert fence.enable_drop(fence_window, "a") is True
    installed = desktop.window(fence_window).proc
    old_ptr, thunk = fence._subclassed[fence_window]
    assert old_ptr == original and installed == ctypes.cast(thunk, ctypes.c_void_p).value
    assert fence.enable_drop(fence_window, "b") is True
    assert desktop.window(fence_window).proc == installed
    assert fence._subclassed[fence_window][1] is thunk and fence._hwnd_fence == {fence_window: "b"}
    with pytest.raises(TypeError) as info:
        fence.enable_drop([1], "c")
    assert [n for _, n in native_entries(info.value)] == ["model.zeviz_model.paddock.FenceNative.enable_drop"]


def test_enable_drop_registers_the_id_even_when_subclassing_fails(fence):
    assert fence.enable_drop(1.5, "x") is False  # no handle: DragAcceptFiles refuses the value
    assert fence._hwnd_fence == {1.5: "x"} and fence._subclassed == {}


@pytest.mark.parametrize("refusal", ["another process", "answer 0"])
def test_enable_drop_reports_a_refused_procedure_and_keeps_the_thunk(desktop, fence, shell, refusal):
    window = desktop.create_window("FenceClass", "", parent=shell.progman, visible=True,
                                   process_id=1 if refusal == "another process" else None)
    own = desktop.window(window).proc
    if refusal == "answer 0":
        fence._set_long = lambda *args: 0
    assert fence.enable_drop(window, "f") is False
    assert fence._subclassed == {} and fence._hwnd_fence == {window: "f"}
    (thunk,) = fence._refused_thunks.values()
    assert isinstance(thunk, fence.WNDPROC) and list(fence._refused_thunks) == [window]
    if refusal == "another process":
        assert desktop.window(window).proc == own


def _thunks(fence):
    gc.collect()
    return sum(1 for o in gc.get_objects() if type(o) is fence.WNDPROC)


@pytest.mark.parametrize("refusal", ["another process", "answer 0"])
def test_refused_retries_on_one_window_keep_one_thunk(desktop, fence, shell, refusal):
    windows = [desktop.create_window("FenceClass", "", parent=shell.progman, visible=True,
                                     process_id=1 if refusal == "another process" else None) for _ in range(2)]
    if refusal == "answer 0":
        fence._set_long = lambda *args: 0
    before = _thunks(fence)
    for _ in range(1000):
        assert fence.enable_drop(windows[0], "f") is False
    assert _thunks(fence) - before <= 1
    newest = fence._refused_thunks[windows[0]]
    assert fence.enable_drop(windows[0], "f") is False
    assert fence._refused_thunks[windows[0]] is not newest  # the newest is the one kept
    del newest
    assert fence.enable_drop(windows[1], "g") is False  # each window keeps its own
    assert list(fence._refused_thunks) == windows and _thunks(fence) - before == 2


def test_a_window_without_a_procedure_of_its_own_is_subclassed_over_the_default_one(desktop, fence, shell):
    window = desktop.create_window("FenceClass", "", parent=shell.progman, visible=True)
    default = ctypes.cast(fence.user32.DefWindowProcW, ctypes.c_void_p).value
    assert fence.enable_drop(window, "f") is True
    assert fence._subclassed[window][0] == default and fence._refused_thunks == {}
    assert send(fence, desktop, window, WM_SYSCOMMAND, SC_MINIMIZE) == 0
    assert desktop.window(window).minimized is False
    fence.release(window)
    assert desktop.window(window).proc == default  # no thunk of the module is left in place


@pytest.mark.parametrize("command, refused", [
    (SC_MINIMIZE, True), (SC_MINIMIZE | 0x2, True), (SC_MINIMIZE | 0xF, True),
    (SC_MAXIMIZE, False), (SC_CLOSE, False),
])
def test_minimising_is_refused(desktop, fence, fence_window, recorder, command, refused):
    fence.enable_drop(fence_window, "f")
    assert send(fence, desktop, fence_window, WM_SYSCOMMAND, command) == 0
    assert ((WM_SYSCOMMAND, command, None) in recorder.seen) is not refused


def test_the_zorder_is_kept_unless_the_module_moves_the_window(desktop, fence, fence_window, recorder, shell):
    other = desktop.create_window("Other", "", parent=shell.progman, visible=True)
    fence.user32.SetWindowPos(other, 0, 0, 0, 0, 0, 0x13)  # a new child starts at the bottom: raise it
    fence.enable_drop(fence_window, "f")
    recorder.seen.clear()
    fence.user32.SetWindowPos(fence_window, 0, 5, 6, 0, 0, 1)  # move to the top, and to (5, 6)
    assert recorder.seen[0] == (WM_WINDOWPOSCHANGING, 0, 1 | SWP_NOZORDER)
    assert desktop.z_order(shell.progman).index(other) < desktop.z_order(shell.progman).index(fence_window)
    assert desktop.window(fence_window).rect[:2] == (5, 6)  # the move itself went through
    recorder.seen.clear()
    assert fence.raise_in_parent(fence_window) is True
    assert recorder.seen[0] == (WM_WINDOWPOSCHANGING, 0, 0x13)
    assert desktop.z_order(shell.progman)[0] == fence_window


def test_a_position_change_without_its_record_passes_on_unchanged(isolated):
    code, lines, errors = isolated("""
        seen = []
        w = d.create_window("FenceClass", "", rect=(0, 0, 200, 200), visible=True,
                            proc=lambda h, msg, wp, lp: seen.append((msg, wp, lp)) or 55)
        assert f.enable_drop(w, "f")
        seen.clear()
        print(f.user32.CallWindowProcW(d.window(w).proc, w, 0x46, 9, 0), seen)
    """)
    assert (code, lines) == (0, ["55 [(70, 9, 0)]"]), errors


def test_a_drop_reaches_the_callable_after_the_handle_is_released(desktop, fence, fence_window):
    calls = []
    fence.set_drop_callback(lambda fid, paths: calls.append((fid, paths, desktop.drops())))
    fence.enable_drop(fence_window, "fence-7")
    hdrop = desktop.drop_files(fence_window, ["C:\\a.txt", "C:\\dir\\b é.txt"])
    assert hdrop and desktop.drops() == [hdrop]
    pump_one(fence)
    assert calls == [("fence-7", ["C:\\a.txt", "C:\\dir\\b é.txt"], [])]
    order = [name for name, _ in desktop.calls() if name in ("DragQueryFileW", "DragFinish")]
    assert order == ["DragQueryFileW"] * 3 + ["DragFinish"]


@pytest.mark.parametrize("fence_id, callable_set", [(0, True), ("", True), ("f", False)])
def test_a_drop_without_receiver_still_releases_the_handle(desktop, fence, fence_window, fence_id, callable_set):
    calls = []
    if callable_set:
        fence.set_drop_callback(lambda *args: calls.append(args))
    fence.enable_drop(fence_window, fence_id)
    desktop.drop_files(fence_window, ["C:\\a.txt"])
    pump_one(fence)
    assert calls == [] and desktop.drops() == []


class FakeDrop:
    """A drop handle's reader that reports `names`, some of them empty, or fails part-way."""

    def __init__(self, real, names, fail_at=None):
        self.real, self.names, self.fail_at, self.finished = real, names, fail_at, []

    def __getattr__(self, name):
        return getattr(self.real, name)

    def DragQueryFileW(self, hdrop, index, buf, size):
        if index == 0xFFFFFFFF:
            return len(self.names)
        if index == self.fail_at:
            raise OSError("read failed")
        buf.value = self.names[index][:size - 1]
        return len(buf.value)

    def DragFinish(self, hdrop):
        self.finished.append(hdrop)


def test_empty_names_are_skipped_and_long_ones_cut(fence):
    fake = fence.shell32 = FakeDrop(fence.shell32, ["C:\\one", "", "C:\\" + "x" * 5000])
    calls = []
    fence.set_drop_callback(lambda fid, paths: calls.append(paths))
    fence._hwnd_fence[10] = "f"
    assert fence._handle_drop(10, 77) is None
    assert calls == [["C:\\one", ("C:\\" + "x" * 5000)[:4095]]] and fake.finished == [77]


def test_a_failed_read_releases_the_handle_and_calls_nothing(fence):
    fake = fence.shell32 = FakeDrop(fence.shell32, ["C:\\one", "C:\\two"], fail_at=1)
    calls = []
    fence.set_drop_callback(lambda *args: calls.append(args))
    fence._hwnd_fence[10] = "f"
    assert fence._handle_drop(10, 77) is None
    assert calls == [] and fake.finished == [77]


class Uncountable(FakeDrop):
    """A reader whose count is a value that no loop over the names can use."""

    def __init__(self, real, count):
        super().__init__(real, [])
        self.count = count

    def DragQueryFileW(self, hdrop, index, buf, size):
        return self.count if index == 0xFFFFFFFF else super().DragQueryFileW(hdrop, index, buf, size)


@pytest.mark.parametrize("count", [None, -1, 2.0])
def test_an_unusable_count_releases_the_handle_and_answers_the_drop(desktop, fence, fence_window, recorder, count):
    calls = []
    fence.set_drop_callback(lambda *args: calls.append(args))
    fence.enable_drop(fence_window, "f")
    fake = fence.shell32 = Uncountable(fence.shell32, count)
    assert fence._handle_drop(fence_window, 77) is None
    assert send(fence, desktop, fence_window, WM_DROPFILES, 78) == 0
    assert calls == [] and fake.finished == [77, 78]
    assert WM_DROPFILES not in recorder.messages()  # answered by the fence, not passed on


def test_a_raising_drop_callable_is_dropped(fence):
    fence.shell32 = FakeDrop(fence.shell32, ["C:\\one"])
    fence._hwnd_fence[10] = "f"
    fence.set_drop_callback(lambda *args: 1 / 0)
    assert fence._handle_drop(10, 77) is None


def test_release_restores_the_previous_procedure(desktop, fence, fence_window, recorder):
    original = desktop.window(fence_window).proc
    fence.enable_drop(fence_window, "f")
    fence._parented[fence_window] = 1
    fence._input_attached[fence_window] = {2}
    thunk = fence._subclassed[fence_window][1]
    assert fence.release(fence_window) is None
    assert desktop.window(fence_window).proc == original
    assert fence._graveyard == [thunk]
    for record in (fence._subclassed, fence._hwnd_fence, fence._parented, fence._input_attached):
        assert fence_window not in record
    recorder.seen.clear()
    assert send(fence, desktop, fence_window, WM_SYSCOMMAND, SC_MINIMIZE) == 0
    assert recorder.messages() == [WM_SYSCOMMAND]  # minimising reaches the window again


def test_release_of_a_window_never_subclassed_touches_only_the_records(desktop, fence, fence_window):
    fence._parented[fence_window] = 1
    fence._allow_zorder.add(fence_window)
    desktop.clear_calls()
    assert fence.release(fence_window) is None
    assert fence._parented == {} and fence._allow_zorder == set() and fence._graveyard == []
    assert desktop.calls() == []


def test_release_of_a_destroyed_window_keeps_its_thunk_and_writes_nothing(desktop, fence, fence_window):
    fence.enable_drop(fence_window, "f")
    thunk = fence._subclassed[fence_window][1]
    desktop.destroy_window(fence_window)
    desktop.clear_calls()
    fence.release(fence_window)
    assert fence._graveyard == [thunk]
    assert [name for name, _ in desktop.calls()] == ["IsWindow"]


def test_the_graveyard_keeps_the_64_newest_thunks(desktop, fence):
    thunks = []
    for _ in range(65):
        hwnd = desktop.create_window("FenceClass", "")
        fence.enable_drop(hwnd, "f")
        thunks.append(fence._subclassed[hwnd][1])
        fence.release(hwnd)
    assert len(fence._graveyard) == 64
    assert all(a is b for a, b in zip(fence._graveyard, thunks[1:]))


def test_a_retired_thunk_passes_messages_to_the_default_procedure(desktop, fence, fence_window, recorder):
    fence.enable_drop(fence_window, "f")
    fence.release(fence_window)
    retired = fence._graveyard[-1]
    recorder.seen.clear()
    desktop.clear_calls()
    retired(fence_window, WM_USER, 1, 2)
    assert recorder.seen == []
    assert desktop.calls() == [("DefWindowProcW", (fence_window, WM_USER, 1, 2))]


@pytest.mark.parametrize("subclassed", [False, True])
def test_a_popup_fence_under_the_host_keeps_its_place_only_with_the_procedure(desktop, fence, shell, subclassed):
    # A WS_POPUP fence under the desktop's host is still a top-level window to Windows: SW_SHOWNA
    # raises it and minimising sends it to the iconic position, unless its procedure refuses.
    popup = desktop.create_window("FenceClass", "", parent=shell.progman, rect=(10, 10, 210, 210),
                                  style=0x80000000, proc=lambda *a: fence.user32.DefWindowProcW(*a))
    assert desktop.z_order(shell.progman).index(popup) > desktop.z_order(shell.progman).index(shell.defview)
    if subclassed:
        fence.enable_drop(popup, "f")
    fence.user32.ShowWindow(popup, 8)  # SW_SHOWNA
    assert (desktop.z_order(shell.progman).index(popup) > desktop.z_order(shell.progman).index(shell.defview)) \
        is subclassed
    send(fence, desktop, popup, WM_SYSCOMMAND, SC_MINIMIZE)
    assert (desktop.window(popup).rect[:2] == (10, 10)) is subclassed
    assert desktop.window(popup).minimized is not subclassed
