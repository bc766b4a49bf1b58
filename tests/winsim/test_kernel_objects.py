# kernel32, advapi32 and shell32 over winsim's kernel objects: the token and the user's
# identifier, handles and their closing, started processes with their parameters split by the
# Windows rules, waits and exit codes, the drive table, and LocalFree.
import ast
import ctypes
import sys
import time
from ctypes import wintypes

import pytest

from winapi import declare

W = wintypes
KERNEL32 = {
    "GetCurrentProcess": (W.HANDLE, []),
    "CloseHandle": (W.BOOL, [W.HANDLE]),
    "WaitForSingleObject": (W.DWORD, [W.HANDLE, W.DWORD]),
    "GetExitCodeProcess": (W.BOOL, [W.HANDLE, ctypes.POINTER(W.DWORD)]),
    "LocalFree": (ctypes.c_void_p, [ctypes.c_void_p]),
    "GetDriveTypeW": (W.UINT, [W.LPCWSTR]),
}
ADVAPI32 = {
    "OpenProcessToken": (W.BOOL, [W.HANDLE, W.DWORD, ctypes.POINTER(W.HANDLE)]),
    "GetTokenInformation": (W.BOOL, [W.HANDLE, ctypes.c_int, ctypes.c_void_p, W.DWORD, ctypes.POINTER(W.DWORD)]),
    "ConvertSidToStringSidW": (W.BOOL, [ctypes.c_void_p, ctypes.POINTER(W.LPWSTR)]),
}


class SHELLEXECUTEINFOW(ctypes.Structure):
    _fields_ = [("cbSize", W.DWORD), ("fMask", W.ULONG), ("hwnd", W.HWND), ("lpVerb", W.LPCWSTR),
                ("lpFile", W.LPCWSTR), ("lpParameters", W.LPCWSTR), ("lpDirectory", W.LPCWSTR),
                ("nShow", ctypes.c_int), ("hInstApp", ctypes.c_void_p), ("lpIDList", ctypes.c_void_p),
                ("lpClass", W.LPCWSTR), ("hkeyClass", ctypes.c_void_p), ("dwHotKey", W.DWORD),
                ("hIconOrMonitor", W.HANDLE), ("hProcess", W.HANDLE)]


@pytest.fixture
def k32():
    return declare(ctypes.WinDLL("kernel32", use_last_error=True), KERNEL32)


@pytest.fixture
def adv():
    return declare(ctypes.WinDLL("advapi32", use_last_error=True), ADVAPI32)


def start(file, params=None, verb="runas", mask=0x140):
    """(result, last error, the record) of ShellExecuteExW."""
    fn = ctypes.WinDLL("shell32", use_last_error=True).ShellExecuteExW
    fn.argtypes = [ctypes.c_void_p]
    sei = SHELLEXECUTEINFOW(cbSize=ctypes.sizeof(SHELLEXECUTEINFOW), fMask=mask, lpVerb=verb, lpFile=file,
                            lpParameters=params)
    ctypes.set_last_error(0)
    result = fn(ctypes.byref(sei))
    return result, ctypes.get_last_error(), sei


def test_the_token_answers_the_size_first_then_the_user(k32, adv, desktop):
    token = W.HANDLE()
    assert adv.OpenProcessToken(k32.GetCurrentProcess(), 8, ctypes.byref(token)) == 1
    need = W.DWORD()
    ctypes.set_last_error(0)
    assert adv.GetTokenInformation(token, 1, None, 0, ctypes.byref(need)) == 0
    assert ctypes.get_last_error() == 122 and need.value == 16 + 8 + 4 * 5
    short = ctypes.create_string_buffer(need.value - 1)
    assert adv.GetTokenInformation(token, 1, short, len(short), ctypes.byref(need)) == 0
    buf = ctypes.create_string_buffer(need.value)
    assert adv.GetTokenInformation(token, 1, buf, len(buf), ctypes.byref(need)) == 1
    psid = ctypes.c_void_p.from_buffer(buf).value
    assert psid == ctypes.addressof(buf) + 16  # the identifier follows in the same buffer
    out = W.LPWSTR()
    assert adv.ConvertSidToStringSidW(psid, ctypes.byref(out)) == 1
    assert out.value == desktop.user_sid() and len(desktop.global_blocks()) == 1
    assert k32.LocalFree(ctypes.cast(out, ctypes.c_void_p)) is None and desktop.global_blocks() == []
    assert desktop.kernel_handles() == [(token.value, "token", 0)]
    assert k32.CloseHandle(token) == 1 and desktop.kernel_handles() == []
    ctypes.set_last_error(0)
    assert k32.CloseHandle(token) == 0 and ctypes.get_last_error() == 6
    assert k32.CloseHandle(k32.GetCurrentProcess()) == 1  # the pseudo-handle: no effect


def test_a_handle_that_names_no_process_opens_no_token(k32, adv, desktop):
    token = W.HANDLE()
    adv.OpenProcessToken(k32.GetCurrentProcess(), 8, ctypes.byref(token))
    for handle in (None, 0x7FF4, token.value):  # NULL, never opened, a token rather than a process
        none = W.HANDLE()
        ctypes.set_last_error(0)
        assert adv.OpenProcessToken(handle, 8, ctypes.byref(none)) == 0
        assert ctypes.get_last_error() == 6 and not none.value
    assert desktop.unimplemented() == []
    k32.CloseHandle(token)


@pytest.mark.parametrize("sid, text", [
    (bytes([1, 1, 0, 0, 0, 0, 0, 5]) + (18).to_bytes(4, "little"), "S-1-5-18"),
    (bytes([1, 2, 0, 0, 0, 0, 0, 5]) + (32).to_bytes(4, "little") + (544).to_bytes(4, "little"), "S-1-5-32-544"),
    (bytes([1, 1, 0, 0x10, 0, 0, 0, 0]) + (1).to_bytes(4, "little"), "S-1-0x1000000000-1"),
    (bytes([1, 1, 0, 0, 0, 0, 0, 1]) + (0xFFFFFFFF).to_bytes(4, "little"), "S-1-1-4294967295"),
])
def test_identifiers_in_text_form(k32, adv, sid, text):
    out = W.LPWSTR()
    buf = ctypes.create_string_buffer(sid, len(sid))
    assert adv.ConvertSidToStringSidW(buf, ctypes.byref(out)) == 1
    assert out.value == text
    k32.LocalFree(ctypes.cast(out, ctypes.c_void_p))


def test_a_bad_identifier_is_refused(adv):
    out = W.LPWSTR()
    ctypes.set_last_error(0)
    assert adv.ConvertSidToStringSidW(ctypes.create_string_buffer(b"\x02\x01" + b"\0" * 10), ctypes.byref(out)) == 0
    assert ctypes.get_last_error() == 1337 and not out


def test_local_free_of_a_block_twice_is_a_fault(k32, adv, desktop):
    out = W.LPWSTR()
    sid = bytes([1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0])
    adv.ConvertSidToStringSidW(ctypes.create_string_buffer(sid, 12), ctypes.byref(out))
    address = ctypes.cast(out, ctypes.c_void_p).value
    assert k32.LocalFree(address) is None and k32.LocalFree(address) == address
    assert desktop.faults()[0].endswith("freed twice")
    desktop.clear_faults()
    assert k32.LocalFree(None) is None


@pytest.mark.parametrize("params, argv", [
    ('a b  c', ["a", "b", "c"]),
    ('"a b" c', ["a b", "c"]),
    (r'a\\b "c\\" d', ["a\\\\b", "c\\", "d"]),
    (r'\"a "b\"c"', ['"a', 'b"c']),
    ('"a ""b"" c"', ['a "b" c']),
    ('"unclosed text', ["unclosed text"]),
    ('\u00e9t\u00e9 \U0001F600', ["\u00e9t\u00e9", "\U0001F600"]),
    ('', []),
])
def test_parameters_are_split_as_the_windows_runtime_splits_them(k32, tmp_path, params, argv):
    out = tmp_path / "argv"
    script = tmp_path / "show.py"
    script.write_text(f"import sys; open({str(out)!r}, 'w').write(repr(sys.argv[1:]))")
    result, error, sei = start(sys.executable, f'"{script}" {params}')
    assert (result, error) == (1, 0) and sei.hProcess
    assert k32.WaitForSingleObject(sei.hProcess, 10000) == 0
    k32.CloseHandle(sei.hProcess)
    assert ast.literal_eval(out.read_text()) == argv


def test_waits_and_exit_codes_of_a_started_program(k32, desktop):
    result, _, sei = start("sh", '-c "sleep 0.3; exit 9"')
    assert result == 1 and desktop.kernel_handles()[0][1] == "process"
    code = W.DWORD()
    assert k32.GetExitCodeProcess(sei.hProcess, ctypes.byref(code)) == 1 and code.value == 259
    started = time.monotonic()
    assert k32.WaitForSingleObject(sei.hProcess, 50) == 258
    assert 0.04 <= time.monotonic() - started < 0.3
    assert k32.WaitForSingleObject(sei.hProcess, 0xFFFFFFFF) == 0
    assert k32.GetExitCodeProcess(sei.hProcess, ctypes.byref(code)) == 1 and code.value == 9
    assert k32.CloseHandle(sei.hProcess) == 1 and desktop.kernel_handles() == []
    ctypes.set_last_error(0)
    assert k32.WaitForSingleObject(sei.hProcess, 0) == 0xFFFFFFFF and ctypes.get_last_error() == 6


def test_the_current_process_pseudo_handle_is_a_running_process(k32, desktop):
    self = k32.GetCurrentProcess()
    code = W.DWORD()
    ctypes.set_last_error(0)
    assert k32.GetExitCodeProcess(self, ctypes.byref(code)) == 1 and code.value == 259
    assert k32.WaitForSingleObject(self, 0) == 258 and ctypes.get_last_error() == 0
    started = time.monotonic()
    assert k32.WaitForSingleObject(self, 30) == 258 and time.monotonic() - started >= 0.03
    # Windows would wait for ever; the test is told instead.
    assert k32.WaitForSingleObject(self, 0xFFFFFFFF) == 0xFFFFFFFF
    assert desktop.faults() == ["WaitForSingleObject(the current process, INFINITE): waits for its own end"]
    desktop.clear_faults()


@pytest.mark.parametrize("file, refuse, verb, error", [
    ("/no/such/program", False, "runas", 2),
    ("sh", True, "runas", 1223),
    ("", False, "runas", 2),
])
def test_starts_that_fail(desktop, file, refuse, verb, error):
    desktop.refuse_elevation(refuse)
    result, last, sei = start(file, "-c true", verb)
    assert (result, last, sei.hProcess) == (0, error, None) and desktop.kernel_handles() == []


def test_without_no_close_process_no_handle_is_given(desktop):
    result, _, sei = start("sh", "-c true", mask=0x100)
    assert result == 1 and sei.hProcess is None and desktop.kernel_handles() == []


def test_the_record_must_say_its_size(desktop):
    fn = ctypes.WinDLL("shell32", use_last_error=True).ShellExecuteExW
    sei = SHELLEXECUTEINFOW(cbSize=60, fMask=0x140, lpFile="sh")
    ctypes.set_last_error(0)
    assert fn(ctypes.byref(sei)) == 0 and ctypes.get_last_error() == 87


@pytest.mark.parametrize("root, expected", [
    ("C:\\", 3), ("c:\\", 3), ("C:", 1), ("C:\\Windows\\", 1), ("D:\\", 2), ("Z:\\", 1),
    ("\\\\srv\\share\\", 4), ("\\\\SRV\\Share\\", 4), ("\\\\srv\\share", 1), ("", 1),
    # The root of the current directory, which lies on C:.
    (None, 3), ("\\", 3),
    # The \\?\ prefix leaves the path as it is.
    ("\\\\?\\C:\\", 3), ("\\\\?\\d:\\", 2), ("\\\\?\\C:", 1), ("\\\\?\\C:\\Windows\\", 1), ("\\\\?\\Q:\\", 1),
    ("\\\\?\\UNC\\srv\\share\\", 4),
], ids=lambda v: repr(v))
def test_drive_types_as_the_test_sets_them(k32, desktop, root, expected):
    desktop.set_drive_type("C:\\", 3)
    desktop.set_drive_type("D:\\", 2)
    desktop.set_drive_type("\\\\srv\\share\\", 4)
    assert k32.GetDriveTypeW(root) == expected


def test_a_reset_forgets_drives_handles_and_the_refusal(k32, adv, desktop):
    desktop.set_drive_type("C:\\", 3)
    desktop.refuse_elevation()
    adv.OpenProcessToken(k32.GetCurrentProcess(), 8, ctypes.byref(W.HANDLE()))
    desktop.reset()
    assert k32.GetDriveTypeW("C:\\") == 1 and desktop.kernel_handles() == []
    assert start("sh", "-c true", mask=0x100)[0] == 1
