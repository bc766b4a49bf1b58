# Known folders and the task allocator: SHGetKnownFolderPath hands out a buffer that the caller
# frees with CoTaskMemFree, and misuse of that free is recorded instead of crashing.
import ctypes
import uuid
from ctypes import wintypes

import pytest

DESKTOP = "B4BFCC3A-DB2C-424C-B029-7FE99A87C641"
PUBLIC = "C4AA340D-F20F-4863-AFEF-F87EF2E6BA25"
E_INVALIDARG, E_NOTIMPL, NOT_FOUND = -0x7FF8FFA9, -0x7FFFBFFF, -0x7FF8FFFE  # 0x80070057, 0x80004001, 0x80070002
SENTINEL = 0x5EED


class GUID(ctypes.Structure):
    _fields_ = [("Data1", wintypes.DWORD), ("Data2", wintypes.WORD), ("Data3", wintypes.WORD),
                ("Data4", wintypes.BYTE * 8)]


def guid(text):
    return GUID.from_buffer_copy(uuid.UUID(text).bytes_le)


@pytest.fixture
def shell32():
    lib = ctypes.WinDLL("shell32")
    lib.SHGetKnownFolderPath.argtypes = [ctypes.POINTER(GUID), wintypes.DWORD, wintypes.HANDLE,
                                         ctypes.POINTER(ctypes.c_void_p)]
    return lib


@pytest.fixture
def free():
    f = ctypes.WinDLL("ole32").CoTaskMemFree
    f.argtypes, f.restype = [ctypes.c_void_p], None
    return f


def query(shell32, folder_id, flags=0, token=None):
    out = ctypes.c_void_p(SENTINEL)
    status = shell32.SHGetKnownFolderPath(ctypes.byref(guid(folder_id)), flags, token, ctypes.byref(out))
    return status, out.value


def test_a_set_folder_comes_back_in_a_buffer_the_caller_frees(desktop, shell32, free):
    desktop.set_known_folder(DESKTOP, "C:\\Users\\ann\\Desktop")
    desktop.set_known_folder(PUBLIC, "C:\\Users\\Public\\Desktop")
    status, address = query(shell32, DESKTOP)
    assert status == 0 and ctypes.wstring_at(address) == "C:\\Users\\ann\\Desktop"
    assert desktop.task_blocks() == [(address, 21 * ctypes.sizeof(ctypes.c_wchar))]
    free(address)
    assert desktop.task_blocks() == []
    assert desktop.calls() == [("SHGetKnownFolderPath", ("{%s}" % DESKTOP, 0, None, desktop.calls()[0][1][3])),
                               ("CoTaskMemFree", (address,))]


@pytest.mark.parametrize("setting, expected_status, expected_path", [
    (None, E_INVALIDARG, None),                          # unknown on this system
    ((None, NOT_FOUND), NOT_FOUND, None),                # known, its folder missing
    (("C:\\gone", 0x80004005), -0x7FFFBFFB, "C:\\gone"),  # a failure that still hands out a buffer
], ids=["unknown", "failure", "failure with buffer"])
def test_failures_leave_the_out_pointer_null_unless_a_buffer_is_handed_out(
        desktop, shell32, free, setting, expected_status, expected_path):
    if setting is not None:
        desktop.set_known_folder(DESKTOP, setting[0], status=setting[1])
    status, address = query(shell32, DESKTOP)
    assert status == expected_status
    if expected_path is None:
        assert address is None and desktop.task_blocks() == []
    else:
        assert ctypes.wstring_at(address) == expected_path
        free(address)


def test_a_forgotten_folder_is_unknown_again(desktop, shell32):
    desktop.set_known_folder(DESKTOP, "C:\\x")
    desktop.forget_known_folder(DESKTOP)
    assert query(shell32, DESKTOP) == (E_INVALIDARG, None)


def test_null_arguments_are_refused(desktop, shell32):
    assert shell32.SHGetKnownFolderPath(None, 0, None, None) == E_INVALIDARG
    out = ctypes.c_void_p(SENTINEL)
    assert shell32.SHGetKnownFolderPath(None, 0, None, ctypes.byref(out)) == E_INVALIDARG
    assert out.value is None


@pytest.mark.parametrize("flags, token", [(0x8000, None), (0, 1)])
def test_flags_and_tokens_are_not_written_and_fail(desktop, shell32, flags, token):
    desktop.set_known_folder(DESKTOP, "C:\\x")
    assert query(shell32, DESKTOP, flags, token) == (E_NOTIMPL, None)
    assert desktop.unimplemented() == ["SHGetKnownFolderPath(flags or token)"]
    desktop.clear_unimplemented()


def test_freeing_null_is_harmless(desktop, free):
    free(None)
    assert desktop.calls() == [("CoTaskMemFree", (None,))] and desktop.faults() == []


def test_a_double_free_and_a_foreign_pointer_are_recorded_not_acted_on(desktop, shell32, free):
    desktop.set_known_folder(DESKTOP, "C:\\x")
    _, address = query(shell32, DESKTOP)
    free(address)
    free(address)
    mine = ctypes.create_unicode_buffer("still here")
    free(ctypes.addressof(mine))
    assert mine.value == "still here"
    faults = desktop.faults()
    assert faults == ["CoTaskMemFree(%#x): freed twice" % address,
                      "CoTaskMemFree(%#x): not a block of the task allocator" % ctypes.addressof(mine)]
    desktop.clear_faults()


def test_a_reset_takes_leaked_blocks_with_it(desktop, shell32):
    desktop.set_known_folder(DESKTOP, "C:\\x")
    query(shell32, DESKTOP)
    assert len(desktop.task_blocks()) == 1
    desktop.reset()
    assert desktop.task_blocks() == [] and query(shell32, DESKTOP) == (E_INVALIDARG, None)


def test_a_fault_fails_the_test(pytester):
    pytester.makeconftest("from winsim.testing import desktop, fresh_desktop")
    pytester.makepyfile("""
        import ctypes

        def test_frees_a_foreign_pointer():
            buf = ctypes.create_string_buffer(8)
            ctypes.windll.ole32.CoTaskMemFree(ctypes.byref(buf))

        def test_starts_clean():
            pass
    """)
    result = pytester.runpytest_inprocess("-p", "no:cacheprovider")
    result.assert_outcomes(passed=2, errors=1)
    result.stdout.re_match_lines([r".*misused the system: \['CoTaskMemFree\(0x[0-9a-f]+\): not a block.*"])
