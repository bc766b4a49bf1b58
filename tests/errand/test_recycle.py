# Delete to the recycle bin: the items really reach winsim's recycle folder, missing, empty and
# None entries are dropped, the flags for `silent`, the record passed to the system, results and
# the aborted flag, errors before the call, and no record type left behind.
import ctypes
import os

import pytest

from support import assert_no_residue, stub_os, stub_path

FLAGS, SILENT = 0x450, 0x454


@pytest.fixture
def recycle(desktop, tmp_path):
    folder = tmp_path / "bin"
    desktop.set_recycle_folder(folder)
    return folder


@pytest.fixture
def items(tmp_path):
    """A file and a folder holding a file."""
    (tmp_path / "a.txt").write_text("alpha")
    (tmp_path / "d").mkdir()
    (tmp_path / "d" / "inner.txt").write_text("inner")
    return str(tmp_path / "a.txt"), str(tmp_path / "d")


def operations(desktop):
    return [args for name, args in desktop.calls() if name == "SHFileOperationW"]


def test_files_and_folders_arrive_in_the_recycle_folder(e, desktop, recycle, items):
    a, d = items
    assert e.delete_to_recycle([a, d]) is True
    assert not os.path.exists(a) and not os.path.exists(d)
    assert desktop.recycle_bin() == {"folder": str(recycle),
                                     "items": [(a, f"{recycle}/1/a.txt"), (d, f"{recycle}/2/d")]}
    assert (recycle / "1" / "a.txt").read_text() == "alpha"
    assert (recycle / "2" / "d" / "inner.txt").read_text() == "inner"
    assert operations(desktop) == [(0, 3, [a, d], None, FLAGS)]


def test_missing_empty_and_none_entries_are_dropped(e, desktop, recycle, items, tmp_path):
    a, _ = items
    assert e.delete_to_recycle(iter([None, "", str(tmp_path / "gone"), a, a])) is True
    assert operations(desktop) == [(0, 3, [a, a], None, FLAGS)]  # duplicates stay
    assert [original for original, _ in desktop.recycle_bin()["items"]] == [a]


@pytest.mark.parametrize("paths", [[], [None, ""], ["/no/such/item"], ()])
def test_nothing_to_delete_makes_no_call(e, desktop, recycle, paths):
    assert e.delete_to_recycle(paths) is False
    assert desktop.calls() == []


def test_a_relative_path_is_passed_whole(e, desktop, recycle, items, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    assert e.delete_to_recycle(["a.txt"]) is True
    assert operations(desktop)[0][2] == [str(tmp_path / "a.txt")]


@pytest.mark.parametrize("silent, flags", [(False, FLAGS), (0, FLAGS), ("", FLAGS), (None, FLAGS),
                                           (True, SILENT), (1, SILENT), ("yes", SILENT)])
def test_silent_adds_its_flag(e, desktop, recycle, items, silent, flags):
    assert e.delete_to_recycle([items[0]], silent=silent) is True
    assert operations(desktop)[0][4] == flags


@pytest.mark.parametrize("result, aborted, expected", [(0, False, True), (0, True, False), (2, False, False),
                                                       (0x75, True, False), (-1, False, False)])
def test_only_a_zero_result_without_an_abort_is_success(e, desktop, recycle, items, result, aborted, expected):
    desktop.set_file_operation_outcome(result, aborted)
    assert e.delete_to_recycle([items[0]]) is expected
    assert os.path.exists(items[0])  # the system moved nothing


def test_an_item_gone_before_the_operation_fails_it(e, errand, desktop, recycle, items, monkeypatch):
    stub_os(monkeypatch, errand, stub_path(exists=lambda p: True, abspath=os.path.abspath))
    assert e.delete_to_recycle(["/no/such/item", items[0]]) is False
    assert os.path.exists(items[0]) and desktop.recycle_bin()["items"] == []


@pytest.mark.parametrize("paths, error", [
    (lambda items: [os.fsencode(items[0])], TypeError),
    (lambda items: [2.5], TypeError),
    (lambda items: 7, TypeError),
], ids=["bytes", "a number", "not iterable"])
def test_refused_items_raise_before_the_system_is_called(e, desktop, recycle, items, paths, error):
    with pytest.raises(error):
        e.delete_to_recycle(paths(items))
    assert operations(desktop) == [] and os.path.exists(items[0])


class Shell:
    """shell32 as seen through the instance, with SHFileOperationW replaced by `operation`."""

    def __init__(self, operation):
        def SHFileOperationW(arg):
            return operation(arg)
        self.SHFileOperationW = SHFileOperationW


@pytest.mark.parametrize("error, passes", [(ValueError, False), (OSError, False), (KeyboardInterrupt, True)])
def test_only_ordinary_errors_of_the_call_give_false(e, items, error, passes):
    def fail(arg):
        raise error("refused")
    e.s32 = Shell(fail)
    if passes:
        with pytest.raises(error):
            e.delete_to_recycle([items[0]])
    else:
        assert e.delete_to_recycle([items[0]]) is False


def test_the_record_is_made_for_the_call_and_leaves_nothing_in_the_pointer_cache(e, items):
    seen = []

    def look(arg):
        op = arg._obj
        record = type(op)
        seen.append(record)
        fields = [(name, getattr(record, name).offset) for name, _ in record._fields_]
        assert fields == [("hwnd", 0), ("wFunc", 8), ("pFrom", 16), ("pTo", 24), ("fFlags", 32),
                          ("fAnyOperationsAborted", 36), ("hNameMappings", 40), ("lpszProgressTitle", 48)]
        assert ctypes.sizeof(record) == 56 and record.__qualname__ == (
            "Errand.delete_to_recycle.<locals>.SHFILEOPSTRUCTW")
        assert (op.hwnd, op.wFunc, op.pTo, op.fFlags, op.hNameMappings, op.lpszProgressTitle) == (
            None, 3, None, FLAGS, None, None)
        listed = "\0".join(items) + "\0\0\0"  # every path ends with a NUL, then two more
        address = ctypes.cast(op.pFrom, ctypes.c_void_p).value
        assert ctypes.wstring_at(address, len(listed)) == listed
        op.fAnyOperationsAborted = 0
        return 0
    e.s32 = Shell(look)
    e.delete_to_recycle(list(items))
    e.delete_to_recycle(list(items))
    assert seen[0] is not seen[1]
    assert not {record for record in seen} & set(ctypes._pointer_type_cache)


def test_repeated_calls_leave_no_residue(e, desktop, recycle, items):
    def work():
        desktop.set_file_operation_outcome(0)
        e.delete_to_recycle([items[0]])
    assert_no_residue(work, 10000, before_measuring=desktop.clear_calls)
