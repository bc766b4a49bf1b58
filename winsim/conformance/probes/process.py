"""The user the process runs as: OpenProcessToken, GetTokenInformation, ConvertSidToStringSidW."""
import ctypes
from ctypes import wintypes

from probe import fresh, kernel32, last_error, report, set_last_error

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
