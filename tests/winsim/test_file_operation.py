# shell32's SHFileOperationW: a delete to the recycle bin moves the items into winsim's recycle
# folder on disk; a missing item, an outcome a test sets, and what is not written.
import ctypes
import os
from ctypes import wintypes

import pytest

FO_DELETE, FO_COPY = 3, 2
UNDO_QUIET = 0x40 | 0x10 | 0x400  # FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI


class SHFILEOPSTRUCTW(ctypes.Structure):
    _fields_ = [("hwnd", wintypes.HWND), ("wFunc", wintypes.UINT), ("pFrom", ctypes.c_void_p),
                ("pTo", wintypes.LPCWSTR), ("fFlags", ctypes.c_ushort), ("fAnyOperationsAborted", wintypes.BOOL),
                ("hNameMappings", ctypes.c_void_p), ("lpszProgressTitle", wintypes.LPCWSTR)]


def operate(paths, func=FO_DELETE, flags=UNDO_QUIET):
    """(result, aborted flag) of one operation on `paths`."""
    fn = ctypes.WinDLL("shell32").SHFileOperationW
    fn.restype, fn.argtypes = ctypes.c_int, [ctypes.c_void_p]
    listed = ctypes.create_unicode_buffer("".join(p + "\0" for p in paths) + "\0")
    op = SHFILEOPSTRUCTW(wFunc=func, pFrom=ctypes.addressof(listed), fFlags=flags, fAnyOperationsAborted=7)
    return fn(ctypes.byref(op)), op.fAnyOperationsAborted


@pytest.fixture
def recycle(desktop, tmp_path):
    desktop.set_recycle_folder(tmp_path / "bin")
    return tmp_path / "bin"


def test_items_move_into_the_folder_under_their_own_names(desktop, recycle, tmp_path):
    (tmp_path / "f").write_bytes(b"x")
    (tmp_path / "g \u00e9").mkdir()
    assert operate([str(tmp_path / "f"), str(tmp_path / "g \u00e9"), str(tmp_path / "f")]) == (0, 0)
    assert sorted(p.relative_to(recycle).as_posix() for p in recycle.glob("*/*")) == ["1/f", "2/g \u00e9"]
    assert [orig for orig, _ in desktop.recycle_bin()["items"]] == [str(tmp_path / "f"), str(tmp_path / "g \u00e9")]


def test_a_missing_item_answers_2_and_moves_nothing(desktop, recycle, tmp_path):
    (tmp_path / "f").write_bytes(b"x")
    assert operate([str(tmp_path / "f"), str(tmp_path / "missing")]) == (2, 0)
    assert (tmp_path / "f").exists() and desktop.recycle_bin()["items"] == []


def test_an_outcome_set_by_the_test_is_answered_once(desktop, recycle, tmp_path):
    (tmp_path / "f").write_bytes(b"x")
    desktop.set_file_operation_outcome(0x75, aborted=True)
    assert operate([str(tmp_path / "f")]) == (0x75, 1)
    assert (tmp_path / "f").exists()
    assert operate([str(tmp_path / "f")]) == (0, 0) and not (tmp_path / "f").exists()


def test_the_default_folder_lies_in_the_hosts_temporary_folder(desktop):
    folder = desktop.recycle_bin()["folder"]
    assert os.path.dirname(folder) == os.environ.get("TMPDIR", "/tmp") and str(os.getpid()) in folder


@pytest.mark.parametrize("func, flags", [(FO_COPY, UNDO_QUIET), (FO_DELETE, 0x10), (FO_DELETE, 0x40)],
                         ids=["copy", "a delete for good", "a delete that asks the user"])
def test_what_is_not_written_says_so(desktop, recycle, tmp_path, func, flags):
    (tmp_path / "f").write_bytes(b"x")
    assert operate([str(tmp_path / "f")], func, flags)[0] == 120
    assert (tmp_path / "f").exists() and len(desktop.unimplemented()) == 1
    desktop.clear_unimplemented()
