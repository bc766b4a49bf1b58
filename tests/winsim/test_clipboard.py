# user32's clipboard: opening it against other threads and programs, the blocks it takes over and
# frees, registered format names, and the clipboard's file list read through DragQueryFileW.
import ctypes
import struct
import threading
from ctypes import wintypes

import pytest

from winapi import Recorder, declare

GHND, CF_HDROP, CF_UNICODETEXT = 0x42, 15, 13
WM_DESTROYCLIPBOARD = 0x307
HANDLE = wintypes.HANDLE
CLIPBOARD = {
    "OpenClipboard": (wintypes.BOOL, [wintypes.HWND]),
    "CloseClipboard": (wintypes.BOOL, []),
    "EmptyClipboard": (wintypes.BOOL, []),
    "SetClipboardData": (HANDLE, [wintypes.UINT, HANDLE]),
    "GetClipboardData": (HANDLE, [wintypes.UINT]),
    "RegisterClipboardFormatW": (wintypes.UINT, [wintypes.LPCWSTR]),
}
GLOBAL = {
    "GlobalAlloc": (HANDLE, [wintypes.UINT, ctypes.c_size_t]),
    "GlobalLock": (ctypes.c_void_p, [HANDLE]),
    "GlobalUnlock": (wintypes.BOOL, [HANDLE]),
    "GlobalFree": (HANDLE, [HANDLE]),
}


@pytest.fixture
def u32():
    return declare(ctypes.WinDLL("user32", use_last_error=True), CLIPBOARD)


@pytest.fixture
def k32():
    return declare(ctypes.WinDLL("kernel32", use_last_error=True), GLOBAL)


@pytest.fixture
def block(k32):
    """block(data): a new unlocked movable block holding data, as a program makes one."""
    def make(data):
        h = k32.GlobalAlloc(GHND, len(data))
        ctypes.memmove(k32.GlobalLock(h), data, len(data))
        k32.GlobalUnlock(h)
        return h
    return make


def error_after(call, *args):
    ctypes.set_last_error(0)
    return call(*args), ctypes.get_last_error()


class OtherThread:
    """A thread that opens the clipboard and keeps it open until closed."""

    def __init__(self):
        self.opened, self.leave, self.result = threading.Event(), threading.Event(), None
        self.thread = threading.Thread(target=self._run)
        self.thread.start()
        self.opened.wait(5)

    def _run(self):
        u32 = declare(ctypes.WinDLL("user32"), CLIPBOARD)
        self.result = u32.OpenClipboard(None)
        self.opened.set()
        self.leave.wait(5)
        u32.CloseClipboard()

    def close(self):
        self.leave.set()
        self.thread.join(5)


def test_another_thread_holding_it_makes_open_fail_until_it_closes(u32, desktop):
    other = OtherThread()
    try:
        assert other.result == 1
        assert error_after(u32.OpenClipboard, None) == (0, 5)
        assert error_after(u32.EmptyClipboard) == (0, 1418)  # not opened by this thread
    finally:
        other.close()
    assert u32.OpenClipboard(None) == 1 and u32.CloseClipboard() == 1


def test_a_test_holding_it_stands_for_another_program(u32, desktop):
    desktop.hold_clipboard()
    assert error_after(u32.OpenClipboard, None) == (0, 5)
    assert desktop.clipboard()["open_by"] == "test"
    desktop.hold_clipboard(False)
    assert u32.OpenClipboard(None) == 1
    with pytest.raises(RuntimeError):
        desktop.hold_clipboard()
    assert u32.CloseClipboard() == 1


def test_the_thread_that_has_it_open_may_open_it_again(u32):
    assert u32.OpenClipboard(None) == 1 and u32.OpenClipboard(None) == 1
    assert u32.CloseClipboard() == 1
    assert error_after(u32.CloseClipboard) == (0, 1418)


@pytest.mark.parametrize("call, args", [("EmptyClipboard", ()), ("CloseClipboard", ()),
                                        ("GetClipboardData", (CF_HDROP,)), ("SetClipboardData", (CF_HDROP, 0x4))])
def test_calls_on_a_clipboard_not_open_fail_with_1418(u32, call, args):
    assert error_after(getattr(u32, call), *args) == (None if call.endswith("Data") else 0, 1418)


def test_accepted_blocks_become_the_clipboards_and_empty_frees_them(u32, k32, block, desktop):
    first, second, text = block(b"one"), block(b"two"), block(b"t\0")
    u32.OpenClipboard(None)
    u32.EmptyClipboard()
    assert u32.SetClipboardData(CF_HDROP, first) == first
    assert u32.SetClipboardData(CF_HDROP, second) == second  # replaces, freeing the first
    assert u32.SetClipboardData(CF_UNICODETEXT, text) == text
    assert u32.GetClipboardData(CF_HDROP) == second
    assert sorted(desktop.global_blocks()) == [(second, 3, 0, "clipboard"), (text, 2, 0, "clipboard")]
    assert error_after(u32.GetClipboardData, 0xC123) == (None, 0)  # missing: NULL, no error
    assert u32.EmptyClipboard() == 1
    assert desktop.global_blocks() == [] and u32.GetClipboardData(CF_HDROP) is None
    u32.CloseClipboard()


def test_a_refused_block_stays_the_callers(u32, k32, block, desktop):
    fixed = k32.GlobalAlloc(0x40, 4)
    taken = block(b"x")
    u32.OpenClipboard(None)
    u32.SetClipboardData(CF_HDROP, taken)
    for h in (fixed, taken, 0x7654320):  # not movable, already the clipboard's, no block at all
        assert error_after(u32.SetClipboardData, CF_UNICODETEXT, h) == (None, 6)
    desktop.fail_call("SetClipboardData")
    mine = block(b"y")
    assert error_after(u32.SetClipboardData, CF_UNICODETEXT, mine) == (None, 8)
    u32.CloseClipboard()
    assert sorted(desktop.global_blocks()) == sorted([(fixed, 4, 0, "caller"), (taken, 1, 0, "clipboard"),
                                                      (mine, 1, 0, "caller")])
    assert k32.GlobalFree(mine) is None and k32.GlobalFree(fixed) is None


def test_freeing_a_block_the_clipboard_owns_is_a_fault(u32, k32, block, desktop):
    h = block(b"x")
    u32.OpenClipboard(None)
    u32.SetClipboardData(CF_HDROP, h)
    u32.CloseClipboard()
    assert k32.GlobalFree(h) == h
    assert desktop.faults()[0].endswith("the block belongs to the clipboard")
    assert desktop.global_blocks() == [(h, 1, 0, "clipboard")]
    desktop.clear_faults()


def test_the_previous_owner_window_hears_that_the_clipboard_was_emptied(u32, desktop):
    recorder = Recorder(keep={WM_DESTROYCLIPBOARD})
    owner = desktop.create_window("Owner", proc=recorder.proc)
    u32.OpenClipboard(owner)
    u32.EmptyClipboard()
    u32.CloseClipboard()
    assert desktop.clipboard()["owner"] == owner and recorder.names() == []
    u32.OpenClipboard(None)
    u32.EmptyClipboard()
    u32.CloseClipboard()
    assert desktop.clipboard()["owner"] == 0 and recorder.names() == [WM_DESTROYCLIPBOARD]


def test_open_with_a_window_that_does_not_exist_fails(u32):
    assert error_after(u32.OpenClipboard, 0x7777) == (0, 1400)


def test_format_names_are_compared_without_regard_to_case(u32, desktop):
    effect = u32.RegisterClipboardFormatW("Preferred DropEffect")
    assert 0xC000 <= effect <= 0xFFFF
    assert u32.RegisterClipboardFormatW("PREFERRED dropeffect") == effect
    assert desktop.clipboard_format("preferred DropEffect") == effect
    assert u32.RegisterClipboardFormatW("Shell IDList Array") not in (0, effect)
    assert error_after(u32.RegisterClipboardFormatW, "") == (0, 87)
    desktop.fail_call("RegisterClipboardFormatW")
    assert error_after(u32.RegisterClipboardFormatW, "Preferred DropEffect") == (0, 8)


@pytest.mark.parametrize("length, ok", [(255, True), (256, False), (299, False)])
def test_a_format_name_is_an_atom_of_at_most_255_characters(u32, length, ok):
    result, error = error_after(u32.RegisterClipboardFormatW, "f" * length)
    assert (0xC000 <= result <= 0xFFFF, error) == ((True, 0) if ok else (False, 87))


def test_a_reset_empties_and_closes_the_clipboard(u32, block, desktop):
    u32.OpenClipboard(None)
    u32.SetClipboardData(CF_HDROP, block(b"x"))
    desktop.reset()
    assert desktop.clipboard() == {"open_by": 0, "owner": 0, "formats": {}}
    assert desktop.global_blocks() == []


def dropfiles(names, wide=True):
    listed = "".join(n + "\0" for n in names) + "\0"
    return struct.pack("<Iiiii", 20, 0, 0, 0, int(wide)) + listed.encode("utf-16-le" if wide else "latin-1")


@pytest.mark.parametrize("data, names", [
    (dropfiles(["C:\\a", "D:\\b\u00e9\U0001F600"]), ["C:\\a", "D:\\b\u00e9\U0001F600"]),
    (dropfiles(["C:\\a", "C:\\b"], wide=False), ["C:\\a", "C:\\b"]),
    (dropfiles(["C:\\a", "C:\\b"])[:-2], ["C:\\a", "C:\\b"]),  # no final NUL
    (dropfiles(["C:\\a", "C:\\bc"])[:-6], ["C:\\a"]),          # cut inside a name
    (dropfiles(["C:\\a"])[:12], []),          # shorter than its header
    (struct.pack("<Iiiii", 4000, 0, 0, 0, 1), []),  # the list would start past the end
], ids=["wide", "one byte a character", "no final NUL", "cut inside a name", "no header",
         "list past the end"])
def test_the_clipboards_file_list_reads_through_dragqueryfile(desktop, data, names):
    s32 = ctypes.WinDLL("shell32")
    s32.DragQueryFileW.argtypes = [HANDLE, wintypes.UINT, wintypes.LPWSTR, wintypes.UINT]
    h = desktop.put_clipboard(CF_HDROP, data)
    count = s32.DragQueryFileW(h, 0xFFFFFFFF, None, 0)
    found = []
    for i in range(count):
        buf = ctypes.create_unicode_buffer(300)
        s32.DragQueryFileW(h, i, buf, 300)
        found.append(buf.value)
    assert found == names
