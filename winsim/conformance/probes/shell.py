"""Shell: dropped files (DragAcceptFiles, DragQueryFileW, DragFinish), known folders and the task
memory they come in (SHGetKnownFolderPath, CoTaskMemFree)."""
import ctypes
import threading

from probe import (GUID, TRACE_STYLE, WS_EX_ACCEPTFILES, WS_POPUP, WS_VISIBLE, desktop, fresh, make, ole32,
                   report, shell32, trace_start, trace_stop, user32)

GWL_EXSTYLE = -20
FOLDERID_DESKTOP = "{B4BFCC3A-DB2C-424C-B029-7FE99A87C641}"
UNKNOWN_ID = "{12345678-1234-1234-0102-030405060708}"


def shown(text):
    """Text as the report prints it (probe.h's shown())."""
    return "".join(c if 0x20 <= ord(c) < 0x7F else f"U+{ord(c):04X}" for c in text)


def accepts(h):
    return int(bool(user32.GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_ACCEPTFILES))


def run():
    fresh()
    a = make("a", None, WS_POPUP | WS_VISIBLE, 0, 0, 0, 100, 100)
    trace_start(TRACE_STYLE)
    shell32.DragAcceptFiles(a, True)
    report("DragAcceptFiles", "TRUE", f"messages {trace_stop()}, accepts {accepts(a)}")
    trace_start(TRACE_STYLE)
    shell32.DragAcceptFiles(a, True)
    report("DragAcceptFiles", "TRUE again", f"messages {trace_stop()}")
    trace_start(TRACE_STYLE)
    shell32.DragAcceptFiles(a, False)
    report("DragAcceptFiles", "FALSE", f"messages {trace_stop()}, accepts {accepts(a)}")
    shell32.DragAcceptFiles(a, True)

    desktop.give_thread_queue(threading.get_native_id())
    drop = desktop.drop_files(a, ["C:\\a.txt", "C:\\\U0001F600.txt"])
    report("DragQueryFileW", "count", str(shell32.DragQueryFileW(drop, 0xFFFFFFFF, None, 0)))
    report("DragQueryFileW", "length of a plain name", str(shell32.DragQueryFileW(drop, 0, None, 0)))
    report("DragQueryFileW", "length of a name beyond the BMP", str(shell32.DragQueryFileW(drop, 1, None, 0)))
    for size in (64, 10, 9, 6, 5, 1):
        buf = ctypes.create_unicode_buffer("#" * 63, 64)
        n = shell32.DragQueryFileW(drop, 1, buf, size)
        report("DragQueryFileW", f"a name beyond the BMP into {size}", f"{n}, {shown(buf.value)}")
    buf = ctypes.create_unicode_buffer("#" * 63, 64)
    n = shell32.DragQueryFileW(drop, 0, buf, 4)
    report("DragQueryFileW", "a plain name into 4", f"{n}, {shown(buf.value)}")
    report("DragQueryFileW", "index out of range", str(shell32.DragQueryFileW(drop, 2, buf, 64)))
    buf = ctypes.create_unicode_buffer("#" * 63, 64)
    report("DragQueryFileW", "a buffer of 0",
           f"{shell32.DragQueryFileW(drop, 0, buf, 0)}, first {'untouched' if buf[0] == '#' else 'written'}")
    shell32.DragFinish(drop)
    report("DragFinish", "a drop", "returns")

    desktop.set_known_folder(FOLDERID_DESKTOP, "C:\\Users\\probe\\Desktop")
    path = ctypes.c_void_p()
    try:
        shell32.SHGetKnownFolderPath(ctypes.byref(GUID.parse(FOLDERID_DESKTOP)), 0, None, ctypes.byref(path))
        hr = 0
    except OSError as e:
        hr = e.winerror & 0xFFFFFFFF
    text = ctypes.wstring_at(path.value) if path.value else ""
    report("SHGetKnownFolderPath", "the desktop",
           f"{hr:#x}" if hr else "0" + f", drive {'yes' if text[1:3] == ':' + chr(92) else 'no'}, "
           f"ends in a separator {int(text.endswith(chr(92)))}, last part {shown(text.rsplit(chr(92), 1)[-1]) or '-'}")
    ole32.CoTaskMemFree(path)
    path = ctypes.c_void_p(1)
    try:
        shell32.SHGetKnownFolderPath(ctypes.byref(GUID.parse(UNKNOWN_ID)), 0, None, ctypes.byref(path))
        hr = 0
    except OSError as e:
        hr = e.winerror & 0xFFFFFFFF
    report("SHGetKnownFolderPath", "an unknown identifier", f"{hr:#x}, path {'set' if path.value else 'null'}")
    ole32.CoTaskMemFree(path)
    ole32.CoTaskMemFree(None)
    report("CoTaskMemFree", "NULL", "returns")
