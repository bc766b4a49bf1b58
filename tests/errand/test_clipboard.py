# Copy and paste of file lists: the blocks byte for byte, the drop effect, the busy clipboard, a
# failure at each step with no block left behind, and the clipboard closed on every way out.
import ctypes
import struct
import threading
import time
import types

import pytest

from clipboard_blocks import CF_HDROP, dropfiles
from support import native_entries

HEADER = bytes.fromhex("14000000" + "00" * 12 + "01000000")


def names(desktop):
    return [name for name, _ in desktop.calls()]


# paths, cut, the file-drop block, the drop-effect block
BLOCKS = [
    (["C:\\a.txt"], False, HEADER + "C:\\a.txt".encode("utf-16-le") + b"\0\0\0\0", b"\x01\0\0\0"),
    (["C:\\a", "D:\\b"], True, HEADER + "C:\\a\0D:\\b\0\0".encode("utf-16-le"), b"\x02\0\0\0"),
    (["C:/x//y/./z/../f", "rel\\p", "rel\\p", "", None], False,
     HEADER + "C:\\x\\y\\f\0C:\\work\\rel\\p\0C:\\work\\rel\\p\0\0".encode("utf-16-le"), b"\x01\0\0\0"),
    (("\U0001F600\u00e9" for _ in range(1)), False,
     HEADER + "C:\\work\\\U0001F600\u00e9\0\0".encode("utf-16-le"), b"\x01\0\0\0"),
]


@pytest.mark.parametrize("paths, cut, files, effect", BLOCKS,
                         ids=["one path", "two paths cut", "normalised, relative, duplicate", "any iterable"])
def test_the_blocks_byte_for_byte(e, windows_paths, clipboard, desktop, paths, cut, files, effect):
    assert e.copy_files(paths, cut) is True
    assert clipboard() == {"files": files, "effect": effect}
    # Both blocks belong to the clipboard, unlocked; the clipboard is closed again.
    assert [(size, locks, owner) for _, size, locks, owner in desktop.global_blocks()] == [
        (len(files), 0, "clipboard"), (4, 0, "clipboard")]
    assert desktop.clipboard()["open_by"] == 0
    assert names(desktop) == ["OpenClipboard", "EmptyClipboard", "GlobalAlloc", "GlobalLock", "GlobalUnlock",
                              "SetClipboardData", "GlobalAlloc", "GlobalLock", "GlobalUnlock",
                              "RegisterClipboardFormatW", "SetClipboardData", "CloseClipboard"]


@pytest.mark.parametrize("cut, effect", [(False, 1), (0, 1), ("", 1), (None, 1), ([], 1),
                                         (True, 2), (1, 2), ("no", 2), ([0], 2)])
def test_any_true_cut_is_a_move(e, clipboard, cut, effect):
    assert e.copy_files(["/tmp/a"], cut=cut) is True
    assert clipboard()["effect"] == struct.pack("<I", effect)


@pytest.mark.parametrize("paths", [[], ["", None], iter([])])
def test_nothing_to_copy_leaves_the_clipboard_alone(e, desktop, clipboard, paths):
    desktop.put_clipboard(13, b"k\0\0\0")
    before = clipboard()
    desktop.clear_calls()
    assert e.copy_files(paths) is False
    assert desktop.calls() == [] and clipboard() == before


class Unpathlike:
    def __fspath__(self):
        raise RuntimeError("no path")


@pytest.mark.parametrize("paths, error", [
    ([b"/tmp/a"], TypeError),
    (["/tmp/a", 5], TypeError),
    (["/tmp/\udc80"], UnicodeEncodeError),
    ([Unpathlike()], RuntimeError),
    (5, TypeError),
], ids=["bytes", "a number", "a lone surrogate", "fspath raises", "not iterable"])
def test_bad_paths_raise_before_the_clipboard_is_opened(e, desktop, paths, error):
    with pytest.raises(error) as info:
        e.copy_files(paths)
    assert desktop.calls() == []
    assert ("model/zeviz_model/errand", "model.zeviz_model.errand.Errand.copy_files") in native_entries(info.value)


@pytest.fixture
def held_by(desktop):
    """held_by(who): the clipboard is held open by a test standing for another program, or by
    another thread of this process, until the test ends."""
    stop = []

    def hold(who):
        if who == "program":
            desktop.hold_clipboard()
            stop.append(lambda: desktop.hold_clipboard(False))
            return
        opened, leave = threading.Event(), threading.Event()

        def run():
            u32 = ctypes.WinDLL("user32")
            u32.OpenClipboard(None)
            opened.set()
            leave.wait(10)
            u32.CloseClipboard()
        thread = threading.Thread(target=run)
        thread.start()
        opened.wait(5)
        stop.append(lambda: (leave.set(), thread.join(5)))
    yield hold
    for release in stop:
        release()


@pytest.mark.parametrize("who", ["program", "thread"])
def test_a_busy_clipboard_gives_up_after_five_attempts(e, desktop, clipboard, held_by, who):
    desktop.put_clipboard(CF_HDROP, dropfiles(["C:\\kept"]))
    held_by(who)
    before = clipboard()
    for call, expected in ((lambda: e.copy_files(["/tmp/a"]), False), (e.paste_files, ([], False))):
        desktop.clear_calls()
        started = time.monotonic()
        assert call() == expected
        assert 0.095 <= time.monotonic() - started < 1.0
        opens = [args for name, args in desktop.calls() if name == "OpenClipboard"]
        assert names(desktop) == ["OpenClipboard"] * 5 and opens == [(0,)] * 5
    assert clipboard() == before


def test_a_clipboard_freed_between_attempts_is_taken(e, errand, desktop, monkeypatch):
    desktop.hold_clipboard()
    pauses = []

    def sleep(seconds):
        pauses.append(seconds)
        if len(pauses) == 2:
            desktop.hold_clipboard(False)
    monkeypatch.setattr(errand, "time", types.SimpleNamespace(sleep=sleep))
    assert e._open_clip() is True and pauses == [0.02, 0.02]
    assert desktop.clipboard()["open_by"] not in (0, "test")
    ctypes.WinDLL("user32").CloseClipboard()


# call that fails, which call of it, the result, what the clipboard then holds
FAILURES = [
    ("GlobalAlloc", 1, False, set()),
    ("GlobalLock", 1, False, set()),
    ("SetClipboardData", 1, False, set()),
    ("GlobalAlloc", 2, True, {"files"}),
    ("GlobalLock", 2, True, {"files"}),
    ("RegisterClipboardFormatW", 1, True, {"files"}),
    ("SetClipboardData", 2, True, {"files"}),
]


@pytest.mark.parametrize("function, nth, result, held", FAILURES,
                         ids=[f"{f} #{n}" for f, n, _, _ in FAILURES])
def test_a_failure_at_each_step_leaves_no_block_behind(e, desktop, clipboard, function, nth, result, held):
    desktop.put_clipboard(13, b"old\0")
    desktop.fail_call(function, nth)
    assert e.copy_files(["/tmp/a"], cut=True) is result
    assert {k for k, v in clipboard().items() if v is not None} == held  # emptied in every case
    # Every block left is the clipboard's: the ones nobody took were freed, the taken ones not.
    assert [owner for *_, owner in desktop.global_blocks()] == ["clipboard"] * len(held)
    assert desktop.clipboard()["open_by"] == 0 and names(desktop)[-1] == "CloseClipboard"


@pytest.mark.parametrize("error", [ValueError, KeyboardInterrupt])
def test_the_clipboard_is_closed_when_an_error_leaves(e, desktop, error):
    def fail(*args):
        raise error("no block")
    e._alloc = fail
    with pytest.raises(error):
        e.copy_files(["/tmp/a"])
    e.s32 = types.SimpleNamespace(DragQueryFileW=fail)
    desktop.put_clipboard(CF_HDROP, dropfiles(["C:\\a"]))
    with pytest.raises(error):
        e.paste_files()
    assert names(desktop).count("CloseClipboard") == 2 and desktop.clipboard()["open_by"] == 0


@pytest.mark.parametrize("data", [b"\x01\x02\xff", bytes(range(256)) * 3, b"\0" * 5])
def test_alloc_makes_an_unlocked_block_of_exactly_the_bytes(e, desktop, data):
    h = e._alloc(data)
    assert desktop.global_blocks() == [(h, len(data), 0, "caller")]
    assert desktop.global_data(h) == bytes(data)
    calls = desktop.calls()
    assert calls[0] == ("GlobalAlloc", (66, len(data)))
    ctypes.WinDLL("kernel32").GlobalFree(ctypes.c_void_p(h))


@pytest.mark.parametrize("data, error", [(b"", None), ([1, 2], ctypes.ArgumentError)],
                         ids=["no bytes (a block that cannot be locked)", "not bytes"])
def test_alloc_frees_a_block_it_cannot_fill(e, desktop, data, error):
    if error:
        with pytest.raises(error):
            e._alloc(data)
    else:
        assert e._alloc(data) is None
    assert desktop.global_blocks() == [] and "GlobalFree" in names(desktop)


@pytest.mark.parametrize("effect, is_cut", [(0, False), (1, False), (2, True), (3, False), (6, True),
                                            (0xFFFFFFFE, True), (0xFFFFFFFF, False)])
def test_paste_reads_the_drop_effect(e, desktop, effect, is_cut):
    desktop.put_clipboard(CF_HDROP, dropfiles(["C:\\one", "C:\\two"]))
    desktop.put_clipboard("Preferred DropEffect", struct.pack("<I", effect))
    assert e.paste_files() == (["C:\\one", "C:\\two"], is_cut)


@pytest.mark.parametrize("block, is_cut", [(b"", False), (b"\x02", False), (b"\x02\0\0", False),
                                           (b"\x02\0\0\0\x01\0\0\0", True)],
                         ids=["empty", "one byte", "three bytes", "eight bytes"])
def test_a_short_drop_effect_is_not_read_past_its_end(e, desktop, block, is_cut):
    desktop.put_clipboard("Preferred DropEffect", block)
    assert e.paste_files() == ([], is_cut)
    assert [locks for _, _, locks, _ in desktop.global_blocks()] == [0]


def test_paste_without_a_file_list_still_reads_the_effect(e, desktop):
    desktop.put_clipboard("Preferred DropEffect", b"\x02\0\0\0")
    assert e.paste_files() == ([], True)


def test_paste_without_a_drop_effect_is_no_cut_and_leaves_the_handles_alone(e, desktop):
    desktop.put_clipboard(CF_HDROP, dropfiles(["C:\\a"]))
    before = desktop.global_blocks()
    assert e.paste_files() == (["C:\\a"], False)
    assert desktop.global_blocks() == before
    assert not {"GlobalFree", "DragFinish", "GlobalLock"} & set(names(desktop))
    assert names(desktop)[-1] == "CloseClipboard"


def test_a_drop_effect_that_cannot_be_locked_is_no_cut(e, desktop):
    desktop.put_clipboard("Preferred DropEffect", b"\x02\0\0\0")
    desktop.fail_call("GlobalLock")
    assert e.paste_files() == ([], False)
    assert "GlobalUnlock" not in names(desktop)


def test_paste_skips_empty_names_through_the_instances_own_reader(e, desktop):
    reported = ["C:\\a", "", "C:\\b"]

    def drag_query_file(h, index, buf, size):
        if index == 0xFFFFFFFF:
            return len(reported)
        buf.value = reported[index]
        return len(reported[index])
    e.s32 = types.SimpleNamespace(DragQueryFileW=drag_query_file)
    desktop.put_clipboard(CF_HDROP, dropfiles(["C:\\ignored"]))
    paths, is_cut = e.paste_files()
    assert (paths, is_cut) == (["C:\\a", "C:\\b"], False) and type(paths) is list


def test_a_copy_pastes_back(e, tmp_path):
    files = [str(tmp_path / "one.txt"), str(tmp_path / "two \u00e9.txt")]
    assert e.copy_files(files, cut=True) is True
    first, second = e.paste_files(), e.paste_files()
    assert first == second == (files, True) and first[0] is not second[0]
