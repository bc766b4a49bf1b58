# _known_folder: identifier texts filled into the record, the shell's answer, the buffer freed on
# every path that has one, and "" for every ordinary failure.
import ctypes
import sys
import types
from ctypes import wintypes

import pytest

from support import native_entries

USER_ID = "B4BFCC3A-DB2C-424C-B029-7FE99A87C641"
E_FAIL, E_INVALIDARG = 0x80004005, 0x80070057
BRACED = "{%s}" % USER_ID


@pytest.fixture
def user_folder(desktop, tmp_path):
    desktop.set_known_folder(USER_ID, str(tmp_path))
    return str(tmp_path)


@pytest.mark.parametrize("text", [
    USER_ID,
    USER_ID.lower(),
    BRACED,
    BRACED.lower(),
    USER_ID.replace("-", ""),
], ids=["as written", "lower case", "braces", "braces, lower case", "no hyphens"])
def test_identifier_texts_name_the_same_folder(taker, desktop, user_folder, text):
    assert taker._known_folder(text) == user_folder
    # The shell saw the record's fields as the identifier's groups: the little-endian form.
    assert [(name, args[0]) for name, args in desktop.calls()][0] == ("SHGetKnownFolderPath", BRACED)
    assert desktop.task_blocks() == []


@pytest.mark.parametrize("text", [
    "",
    USER_ID[:-1],
    USER_ID[:-1] + "G",
    USER_ID + "0",
    None,
    5,
    USER_ID.encode(),
], ids=["empty", "a digit short", "a letter G", "a digit long", "None", "a number", "bytes"])
def test_malformed_identifiers_give_empty_without_a_system_call(taker, desktop, user_folder, text):
    assert taker._known_folder(text) == ""
    assert desktop.calls() == []


def test_an_identifier_that_names_no_known_folder_gives_empty(taker, desktop):
    assert taker._known_folder(USER_ID) == ""
    assert [name for name, _ in desktop.calls()] == ["SHGetKnownFolderPath"]  # nothing to free


@pytest.mark.parametrize("path, status", [
    ("C:\\virtual", E_FAIL),
    ("C:\\odd", 1),  # a positive status is no success either
    ("", 0),
    (None, E_INVALIDARG),
], ids=["failure with a buffer", "positive status", "empty path", "failure without a buffer"])
def test_failures_give_empty_and_free_any_buffer(taker, desktop, path, status):
    desktop.set_known_folder(USER_ID, path, status=status)
    assert taker._known_folder(guid_text=USER_ID) == ""
    frees = [args for name, args in desktop.calls() if name == "CoTaskMemFree"]
    assert len(frees) == (0 if path is None else 1)
    assert desktop.task_blocks() == []


def test_a_buffer_that_cannot_be_read_is_still_freed(taker, desktop, user_folder, monkeypatch):
    class Unreadable(ctypes.c_wchar_p):
        @property
        def value(self):
            raise UnicodeDecodeError("utf-32", b"", 0, 1, "not text")

    fake = types.SimpleNamespace(**vars(wintypes))
    fake.LPWSTR = Unreadable
    monkeypatch.setattr(ctypes, "wintypes", fake)
    assert taker._known_folder(USER_ID) == ""
    assert [name for name, _ in desktop.calls()] == ["SHGetKnownFolderPath", "CoTaskMemFree"]
    assert desktop.task_blocks() == []


@pytest.mark.parametrize("library, name", [("shell32", "SHGetKnownFolderPath"), ("ole32", "CoTaskMemFree")])
def test_a_system_without_the_function_gives_empty(taker, desktop, user_folder, library, name):
    desktop.hide_export(library, name)
    assert taker._known_folder(USER_ID) == ""


def test_each_call_binds_the_function_afresh(taker, desktop, user_folder):
    # Another caller's prototype on the loader's cached function must not reach this call.
    ctypes.windll.shell32.SHGetKnownFolderPath.argtypes = [ctypes.c_int]
    assert taker._known_folder(USER_ID) == user_folder
    assert ctypes.windll.shell32.SHGetKnownFolderPath.argtypes == [ctypes.c_int]
    del ctypes.windll.shell32.SHGetKnownFolderPath


@pytest.mark.parametrize("error, guarded", [(ValueError, True), (KeyboardInterrupt, False)])
def test_only_ordinary_errors_are_dropped(taker, monkeypatch, error, guarded):
    def refuse(text):
        raise error("no")

    monkeypatch.setitem(sys.modules, "uuid", types.SimpleNamespace(UUID=refuse))
    if guarded:
        assert taker._known_folder(USER_ID) == ""
        return
    with pytest.raises(error) as info:
        taker._known_folder(USER_ID)
    assert native_entries(info.value) == [
        ("model/zeviz_model/census", "model.zeviz_model.census.CensusTaker._known_folder")]
