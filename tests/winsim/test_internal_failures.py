# A failure inside winsim (a C++ exception in an export or a control entry) never reads as
# success: the function answers its documented failure value, sets last error and records a
# fault, which fails the test that made the call.
import ctypes
import uuid
from ctypes import wintypes

import pytest

ERROR_INTERNAL_ERROR = 1359
E_FAIL = -0x7FFFBFFB  # 0x80004005
FOLDER = "B4BFCC3A-DB2C-424C-B029-7FE99A87C641"
_vp, _u32, _i32 = ctypes.c_void_p, ctypes.c_uint32, ctypes.c_int32


def _folder_query(desktop, tmp_path):
    desktop.set_known_folder(FOLDER, str(tmp_path))
    out = ctypes.c_void_p()
    args = (ctypes.c_buffer(uuid.UUID(FOLDER).bytes_le), 0, None, ctypes.byref(out))
    return args, lambda: out.value is None  # no buffer was handed out


# (library, function, restype, argtypes, args or a maker of them, failure value)
CASES = [
    ("shell32", "SHGetKnownFolderPath", ctypes.HRESULT, [_vp, _u32, _vp, _vp], _folder_query, E_FAIL),
    ("shell32", "DragQueryFileW", _u32, [_vp, _u32, _vp, _u32], (1, 0xFFFFFFFF, None, 0), 0),
    ("shell32", "ExtractIconExW", _u32, [ctypes.c_wchar_p, ctypes.c_int, _vp, _vp, _u32],
     ("C:\\a.exe", -1, None, None, 0), 0xFFFFFFFF),
    ("ole32", "CoInitializeEx", ctypes.HRESULT, [_vp, _u32], (None, 2), E_FAIL),
    ("user32", "GetMessageW", ctypes.c_int, [_vp, _vp, _u32, _u32], (None, None, 0, 0), -1),
    ("user32", "FindWindowW", _vp, [_vp, ctypes.c_wchar_p], (None, "Program Manager"), None),
    ("user32", "GetDesktopWindow", _vp, [], (), None),
    ("user32", "IsWindow", ctypes.c_int, [_vp], (1,), 0),
    ("gdi32", "CreateRoundRectRgn", _vp, [ctypes.c_int] * 6, (0, 0, 10, 10, 2, 2), None),
    ("shell32", "DragFinish", None, [_vp], (1,), None),
]


def _declared(library, name, restype, argtypes):
    fn = getattr(ctypes.WinDLL(library), name)
    fn.restype, fn.argtypes = restype, argtypes
    return fn


@pytest.mark.parametrize("library, name, restype, argtypes, args, failure", CASES,
                         ids=[case[1] for case in CASES])
def test_an_export_failing_inside_answers_its_failure_value(desktop, tmp_path, library, name, restype,
                                                            argtypes, args, failure):
    desktop.create_window("Progman", "Program Manager", visible=True)
    check = lambda: True
    if callable(args):
        args, check = args(desktop, tmp_path)
    fn = _declared(library, name, restype, argtypes)
    desktop.fail_inside(name)
    try:
        assert fn(*args) == failure
    except OSError as error:  # an HRESULT result raises for a failure
        assert error.winerror == failure
    assert check()
    assert ctypes.get_last_error() == ERROR_INTERNAL_ERROR
    assert [f.split(":")[0] for f in desktop.faults()] == [f"{name} failed inside winsim"]
    desktop.clear_faults()
    assert desktop.task_blocks() == []


def test_only_the_next_call_fails(desktop):
    desktop.create_window("Progman", "Program Manager", visible=True)
    find = _declared("user32", "FindWindowW", _vp, [_vp, ctypes.c_wchar_p])
    desktop.fail_inside("FindWindowW")
    assert find(None, "Program Manager") is None
    desktop.clear_faults()
    assert find(None, "Program Manager")
    assert desktop.faults() == []


def test_a_failure_asked_for_is_forgotten_by_reset(desktop):
    desktop.fail_inside("GetDesktopWindow")
    desktop.reset()
    assert _declared("user32", "GetDesktopWindow", _vp, [])()
    assert desktop.faults() == []


@pytest.mark.parametrize("entry, call, failure", [
    ("winsim_create_window",
     lambda d: d._core.winsim_create_window("A", "a", 0, 0, 1, 1, 0, 0, 9, 9, 0, 0, None), 0),
    ("winsim_inject_mouse", lambda d: d._core.winsim_inject_mouse(0x200, 1, 1, 0, 0, 0, 0), 0),
    ("winsim_describe_window", lambda d: d._core.winsim_describe_window(1, None, 0), 0),
    ("winsim_set_cursor_pos", lambda d: d.set_cursor_pos(5, 5), None),
], ids=["create_window", "inject_mouse", "describe_window", "set_cursor_pos"])
def test_a_control_entry_failing_inside_records_a_fault(desktop, entry, call, failure):
    desktop.fail_inside(entry)
    assert call(desktop) == failure
    assert [f.split(":")[0] for f in desktop.faults()] == [f"{entry} failed inside winsim"]
    desktop.clear_faults()
