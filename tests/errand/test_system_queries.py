# is_local_fixed over Windows path forms (ntpath in the module's namespace, drive types as a test
# sets them), and current_user_sid with the token read step by step and always closed.
import ntpath

import pytest

from support import assert_no_residue, native_entries, stub_os, stub_path

FIXED, REMOVABLE, REMOTE, NO_ROOT = 3, 2, 4, 1


@pytest.fixture
def drives(errand, desktop, monkeypatch):
    """drives(**types): the module sees Windows paths; a drive exists when it has a type here,
    and GetDriveTypeW answers that type for its root."""
    def install(**kinds):
        roots = {f"{letter}:\\": kind for letter, kind in kinds.items()}
        for root, kind in roots.items():
            desktop.set_drive_type(root, kind)
        in_use = {ntpath.normcase(r) for r in roots}
        stub_os(monkeypatch, errand, stub_path("splitdrive", exists=lambda p: ntpath.normcase(p) in in_use))
    return install


def drive_queries(desktop):
    return [args[0] for name, args in desktop.calls() if name == "GetDriveTypeW"]


@pytest.mark.parametrize("path, expected, asked", [
    ("C:\\Users\\ann\\Desktop\\a.txt", True, "C:\\"),
    ("c:/users", True, "c:\\"),
    ("C:", True, "C:\\"),
    ("C:notes.txt", True, "C:\\"),      # drive-relative: the drive's root is tested
    ("E:\\photos", False, "E:\\"),      # removable
    ("N:\\share", False, "N:\\"),       # a network drive letter
    ("Q:\\nothing", False, None),       # a letter not in use: no drive-type query
    ("\\\\server\\share\\file", False, None),
    ("//server/share/file", False, None),
    ("relative\\path", False, None),
    ("\\rooted\\no\\drive", False, None),
    ("", False, None),
    (None, False, None),
])
def test_windows_path_forms(e, desktop, drives, path, expected, asked):
    drives(C=FIXED, E=REMOVABLE, N=REMOTE)
    assert e.is_local_fixed(path) is expected
    assert drive_queries(desktop) == ([asked] if asked else [])


def test_a_path_object_is_split_like_its_text(e, desktop, drives):
    drives(D=FIXED)

    class Where:
        def __fspath__(self):
            return "D:\\data"
    assert e.is_local_fixed(Where()) is True


@pytest.mark.parametrize("path", [5, 2.5, [1]])
def test_a_value_that_is_no_path_raises(e, drives, path):
    drives(C=FIXED)
    with pytest.raises(TypeError) as info:
        e.is_local_fixed(path)
    assert ("model/zeviz_model/errand", "model.zeviz_model.errand.Errand.is_local_fixed") in native_entries(info.value)


def test_a_bytes_path_has_no_text_drive(e, desktop, drives):
    drives(C=FIXED)
    assert e.is_local_fixed(b"C:\\x") is False and drive_queries(desktop) == []


def test_a_failing_existence_test_is_false(e, errand, monkeypatch):
    def exists(p):
        raise PermissionError("not ready")
    stub_os(monkeypatch, errand, stub_path("splitdrive", exists=exists))
    assert e.is_local_fixed("C:\\x") is False


def test_the_identifier_of_the_user(e, desktop):
    first, second = e.current_user_sid(), e.current_user_sid()
    assert first == second == desktop.user_sid() and first.startswith("S-1-5-21-")
    assert desktop.kernel_handles() == [] and desktop.global_blocks() == []
    calls = [name for name, _ in desktop.calls()]
    assert calls[:7] == ["GetCurrentProcess", "OpenProcessToken", "GetTokenInformation", "GetTokenInformation",
                         "ConvertSidToStringSidW", "LocalFree", "CloseHandle"]
    probe = [args for name, args in desktop.calls() if name == "GetTokenInformation"][0]
    assert probe[1:4] == (1, None, 0)  # TokenUser, no buffer: the size first


def test_an_empty_identifier_text_is_freed_too(e, desktop, monkeypatch):
    import ctypes
    bind, real, given = ctypes.WinDLL, [], []

    def empty_text(psid, out):
        """The system's conversion, whose text is then made empty in place."""
        assert real[0](ctypes.c_void_p(psid), out)
        given.append(ctypes.c_void_p.from_buffer(out._obj).value)
        ctypes.memset(given[0], 0, ctypes.sizeof(ctypes.c_wchar))
        return 1

    def bind_advapi32(name, *args, **kwargs):
        library = bind(name, *args, **kwargs)
        if name == "advapi32":
            real.append(library.ConvertSidToStringSidW)
            library.ConvertSidToStringSidW = empty_text
        return library
    monkeypatch.setattr(ctypes, "WinDLL", bind_advapi32)
    assert e.current_user_sid() == ""
    assert [args for name, args in desktop.calls() if name == "LocalFree"] == [(given[0],)]
    assert desktop.global_blocks() == [] and desktop.kernel_handles() == []


@pytest.mark.parametrize("function, nth", [("OpenProcessToken", 1), ("GetTokenInformation", 1),
                                           ("GetTokenInformation", 2), ("ConvertSidToStringSidW", 1)],
                         ids=["open", "size probe", "read", "convert"])
def test_each_failing_step_gives_empty_with_the_token_closed(e, desktop, function, nth):
    desktop.fail_call(function, nth)
    expected = desktop.user_sid() if (function, nth) == ("GetTokenInformation", 1) else ""
    assert e.current_user_sid() == expected  # a failed size probe falls back on 256 bytes
    assert desktop.kernel_handles() == [] and desktop.global_blocks() == []
    closes = [name for name, _ in desktop.calls()].count("CloseHandle")
    assert closes == (0 if function == "OpenProcessToken" else 1)


@pytest.mark.parametrize("error, passes", [(ValueError, False), (KeyboardInterrupt, True)])
def test_an_error_after_the_token_is_opened_still_closes_it(e, desktop, monkeypatch, error, passes):
    import ctypes

    def refuse(*args):
        raise error("no buffer")
    monkeypatch.setattr(ctypes, "create_string_buffer", refuse)
    if passes:
        with pytest.raises(error):
            e.current_user_sid()
    else:
        assert e.current_user_sid() == ""
    monkeypatch.undo()
    assert desktop.kernel_handles() == []


def test_a_system_without_advapi32_functions_raises(e, desktop):
    desktop.hide_export("advapi32", "ConvertSidToStringSidW")
    with pytest.raises(AttributeError):
        e.current_user_sid()


def test_repeated_reads_leave_no_residue(e, desktop):
    assert_no_residue(e.current_user_sid, 10000, before_measuring=desktop.clear_calls)
