"""The global heap, handles, COM start-up and the clipboard: GlobalAlloc/Lock/Unlock/Size/Free,
LocalFree, GetCurrentProcess (with WaitForSingleObject and GetExitCodeProcess), CloseHandle,
CoInitializeEx, OpenClipboard, EmptyClipboard, SetClipboardData, GetClipboardData, CloseClipboard,
RegisterClipboardFormatW."""
import ctypes
import threading

from probe import DWORD, WS_POPUP, fresh, hexa, kernel32, last_error, make, ole32, report, set_last_error, user32

GHND, GMEM_MOVEABLE, CF_UNICODETEXT, CF_HDROP = 0x42, 0x2, 13, 15
COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED = 2, 0
TEXT = "hi \U0001F600"


def text_block(text):
    data = (text + "\0").encode("utf-16-le")
    mem = kernel32.GlobalAlloc(GMEM_MOVEABLE, len(data))
    ctypes.memmove(kernel32.GlobalLock(mem), data, len(data))
    kernel32.GlobalUnlock(mem)
    return mem


def hresult(call):
    try:
        return call() & 0xFFFFFFFF
    except OSError as e:
        return e.winerror & 0xFFFFFFFF


def run():
    fresh()
    mem = kernel32.GlobalAlloc(GHND, 10)
    report("GlobalAlloc", "GHND, 10 bytes",
           f"{'handle' if mem else 'null'}, size at least 10 {int(kernel32.GlobalSize(mem) >= 10)}")
    p = kernel32.GlobalLock(mem)
    zeroed = p and sum(ctypes.string_at(p, 10)) == 0
    report("GlobalLock", "a moveable block",
           f"{'pointer' if p else 'null'}, zeroed {int(bool(zeroed))}, pointer is the handle {int(p == mem)}")
    kernel32.GlobalLock(mem)
    set_last_error(1234)
    r = kernel32.GlobalUnlock(mem)
    report("GlobalUnlock", "locked twice", f"{r}, error {last_error()}")
    set_last_error(1234)
    r = kernel32.GlobalUnlock(mem)
    report("GlobalUnlock", "the last lock", f"{r}, error {last_error()}")
    set_last_error(0)
    r = kernel32.GlobalUnlock(mem)
    report("GlobalUnlock", "not locked", f"{r}, error {last_error()}")
    report("GlobalFree", "a block", "handle" if kernel32.GlobalFree(mem) else "null")
    empty = kernel32.GlobalAlloc(GMEM_MOVEABLE, 0)
    set_last_error(0)
    q = kernel32.GlobalLock(empty)
    report("GlobalLock", "a moveable block of 0 bytes", f"{'pointer' if q else 'null'}, error {last_error()}")
    kernel32.GlobalFree(empty)
    report("LocalFree", "NULL", "handle" if kernel32.LocalFree(None) else "null")
    me = kernel32.GetCurrentProcess()
    report("GetCurrentProcess", "the pseudo-handle", "-1" if me in (-1, 0xFFFFFFFFFFFFFFFF) else "other")
    set_last_error(0)
    report("CloseHandle", "the current process", f"{kernel32.CloseHandle(me)}, error {last_error()}")
    set_last_error(0)
    waited = kernel32.WaitForSingleObject(me, 0)
    report("WaitForSingleObject", "the current process, 0 ms", f"{waited}, error {last_error()}")
    code = DWORD(0)
    r = kernel32.GetExitCodeProcess(me, ctypes.byref(code))
    report("GetExitCodeProcess", "the current process", f"{r}, {code.value}")
    set_last_error(0)
    r = kernel32.CloseHandle(0x7FF4)
    report("CloseHandle", "a handle never opened", f"{r}, error {last_error()}")

    results = [hresult(lambda: ole32.CoInitializeEx(None, model))
               for model in (COINIT_APARTMENTTHREADED, COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED)]
    report("CoInitializeEx", "apartment, again, then multithreaded", " ".join(hexa(r) for r in results))

    set_last_error(0)
    r = user32.CloseClipboard()
    report("CloseClipboard", "not open", f"{r}, error {last_error()}")
    set_last_error(0)
    r = user32.EmptyClipboard()
    report("EmptyClipboard", "not open", f"{r}, error {last_error()}")
    owner = make("owner", None, WS_POPUP, 0, 0, 0, 10, 10)
    report("OpenClipboard", "with an owner window", str(user32.OpenClipboard(owner)))
    report("EmptyClipboard", "open", str(user32.EmptyClipboard()))
    text = text_block(TEXT)
    done = user32.SetClipboardData(CF_UNICODETEXT, text)
    report("SetClipboardData", "CF_UNICODETEXT", "the handle" if done == text else "other" if done else "null")
    report("CloseClipboard", "open", str(user32.CloseClipboard()))
    set_last_error(0)
    got = user32.GetClipboardData(CF_UNICODETEXT)
    report("GetClipboardData", "not open", f"{'handle' if got else 'null'}, error {last_error()}")
    user32.OpenClipboard(None)
    got = user32.GetClipboardData(CF_UNICODETEXT)
    read = kernel32.GlobalLock(got) if got else None
    units = []
    if read:
        raw = ctypes.string_at(read, kernel32.GlobalSize(got))
        units = [int.from_bytes(raw[i:i + 2], "little") for i in range(0, len(raw) - 1, 2)]
        units = units[:units.index(0)] if 0 in units else units
        kernel32.GlobalUnlock(got)
    same = bytes(b for u in units for b in u.to_bytes(2, "little")).decode("utf-16-le", "replace") == TEXT
    report("GetClipboardData", "CF_UNICODETEXT",
           f"{'handle' if got else 'null'}, {len(units)} units, same text {int(same)}")
    report("GetClipboardData", "a format not there", "handle" if user32.GetClipboardData(CF_HDROP) else "null")
    user32.CloseClipboard()

    fmt = user32.RegisterClipboardFormatW("Probe Format")
    same_fmt = user32.RegisterClipboardFormatW("PROBE format")
    report("RegisterClipboardFormatW", "a name, then in other case",
           f"{'0xC000-0xFFFF' if fmt >= 0xC000 else 'outside'}, {'same' if same_fmt == fmt else 'other'}")
    effect = user32.RegisterClipboardFormatW("Preferred DropEffect")
    block = kernel32.GlobalAlloc(GMEM_MOVEABLE, 4)
    ctypes.c_uint32.from_address(kernel32.GlobalLock(block)).value = 5
    kernel32.GlobalUnlock(block)
    user32.OpenClipboard(owner)
    user32.EmptyClipboard()
    done = user32.SetClipboardData(effect, block)
    report("SetClipboardData", "a registered format", "the handle" if done == block else "other" if done else "null")
    user32.CloseClipboard()
    user32.OpenClipboard(None)
    got = user32.GetClipboardData(effect)
    value = kernel32.GlobalLock(got) if got else None
    report("GetClipboardData", "a registered format", f"{'the handle' if got == block else 'other' if got else 'null'}, "
           f"value {ctypes.c_uint32.from_address(value).value if value else 0}")
    if value:
        kernel32.GlobalUnlock(got)
    report("GlobalSize", "a block the clipboard holds", f"at least 4 {int(kernel32.GlobalSize(got) >= 4)}")
    user32.CloseClipboard()
    freed = kernel32.GlobalAlloc(GMEM_MOVEABLE, 10)
    report("GlobalSize", "a block of 10 bytes", f"at least 10 {int(kernel32.GlobalSize(freed) >= 10)}")
    kernel32.GlobalFree(freed)
    set_last_error(0)
    size = kernel32.GlobalSize(None)
    report("GlobalSize", "NULL", f"{size}, error {last_error()}")

    opened, leave = threading.Event(), threading.Event()

    def hold_clipboard():  # another program's turn
        user32.OpenClipboard(None)
        opened.set()
        leave.wait(5)
        user32.CloseClipboard()

    holder = threading.Thread(target=hold_clipboard)
    holder.start()
    opened.wait(5)
    set_last_error(0)
    r = user32.OpenClipboard(None)
    report("OpenClipboard", "while another thread has it open", f"{r}, error {last_error()}")
    set_last_error(0)
    r = user32.EmptyClipboard()
    report("EmptyClipboard", "while another thread has it open", f"{r}, error {last_error()}")
    leave.set()
    holder.join(5)
    report("OpenClipboard", "once the other thread closed it", str(user32.OpenClipboard(None)))
    user32.CloseClipboard()

    for length in (255, 256, 299):
        set_last_error(0)
        fmt = user32.RegisterClipboardFormatW("f" * length)
        shown = "0xC000-0xFFFF" if fmt >= 0xC000 else "outside" if fmt else "0"
        report("RegisterClipboardFormatW", f"a name of {length} characters", f"{shown}, error {last_error()}")
