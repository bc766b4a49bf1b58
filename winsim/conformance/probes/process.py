"""The user the process runs as: OpenProcessToken, GetTokenInformation, ConvertSidToStringSidW;
and programs started with ShellExecuteExW, waited for (WaitForSingleObject), their exit codes
(GetExitCodeProcess) and handles (CloseHandle). The program started is this Python, told to end at
once with code 3, or after 1.5 s with code 7, as the C side starts itself."""
import ctypes
import sys
from ctypes import wintypes

from probe import fresh, kernel32, last_error, report, set_last_error

SEE_MASK = 0x40 | 0x100 | 0x400  # SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI
INFINITE = 0xFFFFFFFF


class SHELLEXECUTEINFOW(ctypes.Structure):
    _fields_ = [("cbSize", wintypes.DWORD), ("fMask", wintypes.ULONG), ("hwnd", wintypes.HWND),
                ("lpVerb", wintypes.LPCWSTR), ("lpFile", wintypes.LPCWSTR), ("lpParameters", wintypes.LPCWSTR),
                ("lpDirectory", wintypes.LPCWSTR), ("nShow", ctypes.c_int), ("hInstApp", ctypes.c_void_p),
                ("lpIDList", ctypes.c_void_p), ("lpClass", wintypes.LPCWSTR), ("hkeyClass", ctypes.c_void_p),
                ("dwHotKey", wintypes.DWORD), ("hIconOrMonitor", wintypes.HANDLE), ("hProcess", wintypes.HANDLE)]


shell32 = ctypes.WinDLL("shell32", use_last_error=True)
shell32.ShellExecuteExW.restype = wintypes.BOOL
shell32.ShellExecuteExW.argtypes = [ctypes.POINTER(SHELLEXECUTEINFOW)]

TOKEN_QUERY, TOKEN_USER_CLASS = 8, 1
advapi32 = ctypes.WinDLL("advapi32", use_last_error=True)
advapi32.OpenProcessToken.restype = wintypes.BOOL
advapi32.OpenProcessToken.argtypes = [ctypes.c_void_p, wintypes.DWORD, ctypes.POINTER(ctypes.c_void_p)]
advapi32.GetTokenInformation.restype = wintypes.BOOL
advapi32.GetTokenInformation.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, wintypes.DWORD,
                                         ctypes.POINTER(wintypes.DWORD)]
advapi32.ConvertSidToStringSidW.restype = wintypes.BOOL
advapi32.ConvertSidToStringSidW.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_void_p)]


def run():
    fresh()
    token = ctypes.c_void_p()
    r = advapi32.OpenProcessToken(kernel32.GetCurrentProcess(), TOKEN_QUERY, ctypes.byref(token))
    report("OpenProcessToken", "the current process, TOKEN_QUERY", f"{r}, {'token' if token.value else 'null'}")
    needed = wintypes.DWORD(0)
    set_last_error(0)
    r = advapi32.GetTokenInformation(token, TOKEN_USER_CLASS, None, 0, ctypes.byref(needed))
    report("GetTokenInformation", "TokenUser, the size probe",
           f"{r}, error {last_error()}, size above 16 {int(needed.value > 16)}")
    buf = ctypes.create_string_buffer(256)
    set_last_error(0)
    r = advapi32.GetTokenInformation(token, TOKEN_USER_CLASS, buf, 8, ctypes.byref(needed))
    report("GetTokenInformation", "TokenUser, a buffer too small", f"{r}, error {last_error()}")
    r = advapi32.GetTokenInformation(token, TOKEN_USER_CLASS, buf, 256, ctypes.byref(needed))
    sid = ctypes.c_void_p.from_buffer(buf).value
    start = ctypes.addressof(buf)
    report("GetTokenInformation", "TokenUser",
           f"{r}, the identifier inside the buffer {int(bool(sid) and start <= sid < start + 256)}")
    text = ctypes.c_void_p()
    r = advapi32.ConvertSidToStringSidW(sid, ctypes.byref(text))
    report("ConvertSidToStringSidW", "the user",
           f"{r}, starts S-1-5- {int(bool(text.value) and ctypes.wstring_at(text.value).startswith('S-1-5-'))}")
    report("LocalFree", "the identifier's text", "handle" if kernel32.LocalFree(text) else "null")
    report("CloseHandle", "a token", str(kernel32.CloseHandle(token)))
    set_last_error(0)
    r = advapi32.GetTokenInformation(token, TOKEN_USER_CLASS, buf, 256, ctypes.byref(needed))
    report("GetTokenInformation", "a closed token", f"{r}, error {last_error()}")
    none = ctypes.c_void_p()
    set_last_error(0)
    r = advapi32.OpenProcessToken(None, TOKEN_QUERY, ctypes.byref(none))
    report("OpenProcessToken", "a NULL process handle", f"{r}, error {last_error()}, {'token' if none.value else 'null'}")
    system_sid = ctypes.create_string_buffer(bytes([1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0]), 12)
    text = ctypes.c_void_p()
    r = advapi32.ConvertSidToStringSidW(system_sid, ctypes.byref(text))
    report("ConvertSidToStringSidW", "the local system's identifier",
           f"{r}, {ctypes.wstring_at(text.value) if text.value else '-'}")
    kernel32.LocalFree(text)
    text = ctypes.c_void_p()
    set_last_error(0)
    r = advapi32.ConvertSidToStringSidW(ctypes.create_string_buffer(bytes([2, 1]) + bytes(10), 12), ctypes.byref(text))
    report("ConvertSidToStringSidW", "an identifier of revision 2",
           f"{r}, error {last_error()}, {'text' if text.value else 'null'}")
    programs()


def start(file, params, mask=SEE_MASK, verb="runas"):
    sei = SHELLEXECUTEINFOW(cbSize=ctypes.sizeof(SHELLEXECUTEINFOW), fMask=mask, lpVerb=verb, lpFile=file,
                            lpParameters=params, nShow=0)
    set_last_error(0)
    r = shell32.ShellExecuteExW(ctypes.byref(sei))
    return r, last_error(), sei


def inst_text(h):
    return "above 32" if (h or 0) > 32 else str(h or 0)


def exit_code(h):
    code = wintypes.DWORD(0)
    r = kernel32.GetExitCodeProcess(h, ctypes.byref(code))
    return r, code.value


def programs():
    python = sys.executable
    r, error, sei = start("/no-such-program", None)
    report("ShellExecuteExW", "a program that does not exist",
           f"{r}, error {error}, instance {inst_text(sei.hInstApp)}, process {'handle' if sei.hProcess else 'null'}")

    r, error, sei = start(python, '-c "raise SystemExit(3)"')
    report("ShellExecuteExW", "a program that ends",
           f"{r}, error {error}, instance {inst_text(sei.hInstApp)}, process {'handle' if sei.hProcess else 'null'}")
    report("WaitForSingleObject", "a program that ends", str(kernel32.WaitForSingleObject(sei.hProcess, 10000)))
    r, code = exit_code(sei.hProcess)
    report("GetExitCodeProcess", "a program that ended with 3", f"{r}, {code}")
    report("CloseHandle", "a program's process", str(kernel32.CloseHandle(sei.hProcess)))
    set_last_error(0)
    waited = kernel32.WaitForSingleObject(sei.hProcess, 0)
    report("WaitForSingleObject", "a closed handle", f"{waited:#x}, error {last_error()}")
    set_last_error(0)
    r = kernel32.CloseHandle(sei.hProcess)
    report("CloseHandle", "a handle closed before", f"{r}, error {last_error()}")

    r, error, sei = start(python, '-c "import time; time.sleep(1.5); raise SystemExit(7)"')
    report("ShellExecuteExW", "a program still running", f"{r}, process {'handle' if sei.hProcess else 'null'}")
    waited = kernel32.WaitForSingleObject(sei.hProcess, 0)
    r, code = exit_code(sei.hProcess)
    report("WaitForSingleObject", "a program still running, 0 ms", str(waited))
    report("GetExitCodeProcess", "a program still running", f"{r}, {code}")
    waited = kernel32.WaitForSingleObject(sei.hProcess, INFINITE)
    report("WaitForSingleObject", "a program still running, INFINITE", f"{waited}, then code {exit_code(sei.hProcess)[1]}")
    kernel32.CloseHandle(sei.hProcess)

    r, error, sei = start(python, '-c "pass"', mask=0x100 | 0x400, verb=None)
    report("ShellExecuteExW", "without SEE_MASK_NOCLOSEPROCESS", f"{r}, process {'handle' if sei.hProcess else 'null'}")
