"""winsim.Desktop: the test's handle on the stand-in desktop: windows, cursor, DPI, regions,
known folders, task memory, icons, bitmaps and device contexts, hidden exports, injected
failures and the call log."""

import ctypes
import os
import threading
import uuid
from types import SimpleNamespace

from . import _native, registry, shim

WNDPROC = ctypes.CFUNCTYPE(ctypes.c_ssize_t, ctypes.c_void_p, ctypes.c_uint32, ctypes.c_size_t,
                           ctypes.c_ssize_t)

WS_VISIBLE = 0x10000000
WS_MINIMIZE = 0x20000000
WS_CHILD = 0x40000000
HWND_MESSAGE = -3

_u32, _i32, _int, _wstr, _vp = (ctypes.c_uint32, ctypes.c_int32, ctypes.c_int, ctypes.c_wchar_p,
                                ctypes.c_void_p)
_TEXT = [ctypes.c_char_p, ctypes.c_size_t]
_PROTOS = {
    "winsim_desktop_window": (_u32, []),
    "winsim_create_window": (_u32, [_wstr, _wstr, _u32, _u32, _u32, _u32, _i32, _i32, _i32, _i32,
                                    _u32, _u32, _vp]),
    "winsim_destroy_window": (_int, [_u32]),
    "winsim_describe_window": (ctypes.c_size_t, [_u32] + _TEXT),
    "winsim_z_order": (ctypes.c_size_t, [_u32] + _TEXT),
    "winsim_describe_region": (ctypes.c_size_t, [_u32] + _TEXT),
    "winsim_regions": (ctypes.c_size_t, _TEXT),
    "winsim_set_cursor_pos": (None, [_i32, _i32]),
    "winsim_set_input_desktop": (None, [_int]),
    "winsim_set_window_dpi": (_int, [_u32, _u32]),
    "winsim_class_atom": (_u32, [_wstr]),
    "winsim_active_window": (_u32, []),
    "winsim_input_attached": (_int, [_u32, _u32]),
    "winsim_give_thread_queue": (None, [_u32]),
    "winsim_inject_mouse": (_int, [_u32, _i32, _i32, _u32, _u32, _u32, ctypes.c_uint64]),
    "winsim_set_hook_timeout": (None, [_u32]),
    "winsim_hooks": (ctypes.c_size_t, _TEXT),
    "winsim_fire_timers": (_int, [_u32]),
    "winsim_timers": (ctypes.c_size_t, [_u32] + _TEXT),
    "winsim_post_thread_message": (_int, [_u32, _u32, ctypes.c_uint64, ctypes.c_int64]),
    "winsim_drop_files": (_u32, [_u32, ctypes.c_void_p, ctypes.c_size_t, _i32, _i32, _int]),
    "winsim_drops": (ctypes.c_size_t, _TEXT),
    "winsim_set_known_folder": (_int, [ctypes.c_char_p, _wstr, _i32]),
    "winsim_forget_known_folder": (None, [ctypes.c_char_p]),
    "winsim_task_blocks": (ctypes.c_size_t, _TEXT),
    "winsim_fail_call": (None, [ctypes.c_char_p, _u32]),
    "winsim_global_blocks": (ctypes.c_size_t, _TEXT),
    "winsim_global_data": (ctypes.c_size_t, [ctypes.c_uint64] + _TEXT),
    "winsim_hold_clipboard": (_int, [_int]),
    "winsim_clipboard": (ctypes.c_size_t, _TEXT),
    "winsim_put_clipboard": (ctypes.c_uint64, [_u32, ctypes.c_char_p, ctypes.c_size_t]),
    "winsim_clipboard_format": (_u32, [_wstr]),
    "winsim_fail_inside": (None, [ctypes.c_char_p]),
    "winsim_set_recycle_folder": (None, [_wstr]),
    "winsim_recycle_bin": (ctypes.c_size_t, _TEXT),
    "winsim_set_file_operation_outcome": (None, [_i32, _int]),
    "winsim_make_icon": (_u32, [_i32, _i32, ctypes.c_char_p, ctypes.c_char_p]),
    "winsim_gdi_objects": (ctypes.c_size_t, _TEXT),
    "winsim_set_shell_icon": (_i32, [_wstr, _i32, ctypes.c_char_p, ctypes.c_char_p, _i32, ctypes.c_char_p,
                                     ctypes.c_char_p]),
    "winsim_add_file_icon": (_i32, [_wstr, _i32, _i32, ctypes.c_char_p, ctypes.c_char_p]),
    "winsim_set_drive_type": (None, [_wstr, _u32]),
    "winsim_refuse_elevation": (None, [_int]),
    "winsim_kernel_handles": (ctypes.c_size_t, _TEXT),
    "winsim_user_sid": (ctypes.c_size_t, _TEXT),
    "winsim_com_objects": (ctypes.c_size_t, _TEXT),
    "winsim_com_force": (None, [ctypes.c_char_p, _i32]),
    "winsim_set_desktop_view": (None, [_int, _u32, _i32, _i32, _i32, _i32]),
    "winsim_clear_monitors": (None, []),
    "winsim_add_monitor": (ctypes.c_size_t, [_i32] * 8 + [_int, _u32, _i32, _int]),
    "winsim_set_system_dpi": (None, [_u32]),
    "winsim_set_wallpaper": (None, [_wstr]),
    "winsim_set_icon_title_font": (None, [_wstr, _i32, _i32]),
    "winsim_set_desktop_color": (None, [_u32]),
}


def _handle(h):
    """A window handle as the core takes it: its low 32 bits (0 for None)."""
    if h is None:
        return 0
    if not isinstance(h, int):
        h = h.value or 0  # a ctypes handle object
    return h & 0xFFFFFFFF


def _signed32(value):
    """An HRESULT given as 0x8007_0057 or as -2147024809, as the signed 32-bit number."""
    value &= 0xFFFFFFFF
    return value - (1 << 32) if value & 0x80000000 else value


class Desktop:
    """The one stand-in desktop of the process; get it with winsim.desktop()."""

    def __init__(self):
        self._core = _native.core()
        for name, (restype, argtypes) in _PROTOS.items():
            _native.declare(name, restype, argtypes)
        self._procs = {}  # window -> the procedure object, kept alive for the window's life

    def reset(self):
        """A fresh desktop: no windows, empty log and unimplemented list, nothing hidden,
        every thread's last error 0."""
        self._core.winsim_reset()
        self._procs.clear()
        registry.clear()

    def hide_export(self, library, name):
        """From now until reset(), `library` lacks the function `name`, as an older system would."""
        self._core.winsim_hide_export(library.encode(), name.encode())
        shim.forget_function(library, name)

    def calls(self):
        """The call log: [(function_name, args_tuple), ...] in call order."""
        return _native.read_value(self._core.winsim_calls)

    def clear_calls(self):
        self._core.winsim_clear_calls()

    def unimplemented(self):
        """Names of not-yet-written behaviour that was called since the last reset."""
        return _native.read_value(self._core.winsim_unimplemented)

    def clear_unimplemented(self):
        self._core.winsim_clear_unimplemented()

    def faults(self):
        """Misuses by the caller that winsim recorded instead of acting on (a block freed twice,
        a pointer winsim never handed out), since the last reset."""
        return _native.read_value(self._core.winsim_faults)

    def clear_faults(self):
        self._core.winsim_clear_faults()

    def fail_inside(self, function):
        """The next call of the export or control entry `function` fails inside winsim, as an
        exception there would: it answers its documented failure value and records a fault."""
        self._core.winsim_fail_inside(function.encode())

    # Windows.

    @property
    def desktop_window(self):
        return self._core.winsim_desktop_window()

    def create_window(self, cls="", title="", *, parent=None, owner=None, rect=(0, 0, 0, 0), style=0,
                      exstyle=0, visible=False, minimized=False, thread_id=None, process_id=None,
                      proc=None):
        """A new window, placed as CreateWindowEx places it: a top-level (or message-only)
        window at the top of its siblings, a child at the bottom; returns its handle (an int).

        parent None makes a top-level window (HWND_MESSAGE a message-only one); rect is in the
        parent's client coordinates, as CreateWindowEx takes it. proc is a Python callable
        (hwnd, msg, wparam, lparam) -> int or a WNDPROC object; without one the window answers
        with the default procedure. thread_id/process_id default to the calling thread's."""
        if visible:
            style |= WS_VISIBLE
        if minimized:
            style |= WS_MINIMIZE
        if proc is not None and not isinstance(proc, ctypes._CFuncPtr):
            proc = WNDPROC(proc)
        address = ctypes.cast(proc, ctypes.c_void_p).value if proc is not None else None
        h = self._core.winsim_create_window(
            cls, title, _handle(parent), _handle(owner),
            threading.get_native_id() if thread_id is None else thread_id,
            os.getpid() if process_id is None else process_id,
            *rect, style & 0xFFFFFFFF, exstyle & 0xFFFFFFFF, address)
        if not h:
            raise ValueError(f"no such parent or owner window: {parent!r}, {owner!r}")
        if proc is not None:
            self._procs[h] = proc
        return h

    def destroy_window(self, hwnd):
        """Destroys a window with its children and owned windows; False if there was none."""
        return bool(self._core.winsim_destroy_window(_handle(hwnd)))

    def window(self, hwnd):
        """What the desktop holds for a window, or None: handle, cls, title, parent, owner,
        thread_id, process_id, rect (screen), style, exstyle, visible (its own WS_VISIBLE),
        minimized, proc (address or None), region (as region() gives it), dpi, userdata."""
        info = _native.read_value(self._core.winsim_describe_window, _handle(hwnd))
        return None if info is None else SimpleNamespace(**info)

    def z_order(self, parent=None):
        """The children of parent (top-level windows for None), top of the z-order first."""
        return _native.read_value(self._core.winsim_z_order, _handle(parent))

    def region(self, hrgn):
        """A region: {'handle', 'kind', 'rect', 'ellipse', 'owner' (window, 0 = the caller)}, or None."""
        return _native.read_value(self._core.winsim_describe_region, _handle(hrgn))

    def regions(self):
        """Handles of every live region, owned by a window or not."""
        return _native.read_value(self._core.winsim_regions)

    def class_atom(self, cls):
        """The atom of a window class (registered on first use), as FindWindowW accepts it."""
        return self._core.winsim_class_atom(cls)

    def active_window(self):
        return self._core.winsim_active_window()

    def set_window_dpi(self, hwnd, dpi):
        if not self._core.winsim_set_window_dpi(_handle(hwnd), dpi):
            raise ValueError(f"no such window: {hwnd!r}")

    # Input.

    def set_cursor_pos(self, x, y):
        self._core.winsim_set_cursor_pos(x, y)

    def set_input_desktop(self, is_input):
        """False: the caller's desktop is not the input one (a lock screen), so GetCursorPos fails."""
        self._core.winsim_set_input_desktop(int(bool(is_input)))

    def give_thread_queue(self, thread_id):
        """Gives a thread a message queue, as its first USER call would."""
        self._core.winsim_give_thread_queue(thread_id)

    def input_attached(self, thread_a, thread_b):
        return bool(self._core.winsim_input_attached(thread_a, thread_b))

    def inject_mouse(self, message, x, y, mouse_data=0, flags=0, time=0, extra=0):
        """Runs the WH_MOUSE_LL hooks for one mouse event; True if a hook swallowed it. A hook
        installed by another thread runs inside that thread's GetMessageW, so this waits for
        it (up to the hook timeout, after which that hook is silently removed)."""
        return bool(self._core.winsim_inject_mouse(message, x, y, mouse_data & 0xFFFFFFFF, flags, time, extra))

    def set_hook_timeout(self, ms):
        self._core.winsim_set_hook_timeout(ms)

    def hooks(self):
        """[(hook, installing thread id), ...], the one asked first first."""
        return _native.read_value(self._core.winsim_hooks)

    # Queues, timers, drops.

    def post_thread_message(self, thread_id, message, wparam=0, lparam=0):
        """Posts to a thread's queue; False when the thread has none."""
        return bool(self._core.winsim_post_thread_message(thread_id, message, wparam, lparam))

    def fire_timers(self, thread_id=None):
        """Makes one WM_TIMER pending for each thread timer (of one thread, or every thread);
        returns how many. Pending ones coalesce, as on Windows."""
        return self._core.winsim_fire_timers(thread_id or 0)

    def timers(self, thread_id):
        """[(timer id, interval ms, WM_TIMER pending), ...] of a thread."""
        return _native.read_value(self._core.winsim_timers, thread_id)

    def drop_files(self, hwnd, paths, pt=(0, 0), nc=False):
        """Drops files on a window: posts WM_DROPFILES (wParam = the HDROP) to its thread and
        returns the HDROP; 0 when the window does not accept files."""
        data = "".join(p + "\0" for p in paths) + "\0"
        raw = data.encode("utf-16-le")
        buf = ctypes.create_string_buffer(raw, len(raw))
        return self._core.winsim_drop_files(_handle(hwnd), buf, len(raw) // 2, pt[0], pt[1], int(bool(nc)))

    def drops(self):
        """HDROPs made by drop_files and not yet freed by DragFinish."""
        return _native.read_value(self._core.winsim_drops)

    # Known folders and task memory.

    def set_known_folder(self, folder_id, path, *, status=0):
        """SHGetKnownFolderPath of `folder_id` (identifier text) answers `status` (an HRESULT),
        handing the caller a buffer holding `path` unless path is None. A fresh desktop knows no
        folder: every identifier gives E_INVALIDARG until set."""
        if status == 0 and path is None:
            raise ValueError("a known folder that resolves needs a path")
        key = uuid.UUID(folder_id).bytes_le
        self._core.winsim_set_known_folder(key, path, _signed32(status))

    def forget_known_folder(self, folder_id):
        """Makes `folder_id` unknown again (E_INVALIDARG)."""
        self._core.winsim_forget_known_folder(uuid.UUID(folder_id).bytes_le)

    def task_blocks(self):
        """[(address, bytes), ...]: task-allocator blocks handed out (by SHGetKnownFolderPath)
        and not yet freed by CoTaskMemFree."""
        return _native.read_value(self._core.winsim_task_blocks)

    # Failures on request, the global heap and the clipboard.

    def fail_call(self, function, nth=1):
        """The nth call of `function` from now on fails as it would when memory is short
        (GlobalAlloc, GlobalLock, SetClipboardData, RegisterClipboardFormatW), or as the export
        documents its failure (GetIconInfo, GetDC, CreateCompatibleDC, GetObjectW, GetDIBits)."""
        if nth < 1:
            raise ValueError("nth counts from 1")
        self._core.winsim_fail_call(function.encode(), nth)

    def global_blocks(self):
        """[(handle, bytes, lock count, 'caller' or 'clipboard'), ...]: the live GlobalAlloc blocks."""
        return _native.read_value(self._core.winsim_global_blocks)

    def global_data(self, handle):
        """The bytes of a live global block, or None."""
        return _native.read_value(self._core.winsim_global_data, handle or 0)

    def hold_clipboard(self, hold=True):
        """Holds the clipboard open as another program would (OpenClipboard then fails), or lets
        it go again."""
        if not self._core.winsim_hold_clipboard(int(bool(hold))):
            raise RuntimeError("a thread has the clipboard open")

    def clipboard(self):
        """{'open_by': thread id, 'test' or 0, 'owner': window, 'formats': {format: handle}}."""
        return _native.read_value(self._core.winsim_clipboard)

    def clipboard_data(self):
        """{format: bytes} of what the clipboard holds."""
        return {fmt: self.global_data(h) for fmt, h in self.clipboard()["formats"].items()}

    def put_clipboard(self, fmt, data):
        """Places `data` under `fmt` as another program would, in a block the clipboard owns;
        `fmt` may be a format's name. Returns the block's handle."""
        if isinstance(fmt, str):
            fmt = self.clipboard_format(fmt)
        h = self._core.winsim_put_clipboard(fmt, bytes(data), len(data))
        if not h:
            raise RuntimeError("the clipboard is open")
        return h

    def clipboard_format(self, name):
        """The number of a registered clipboard format (registered now if new), unlogged."""
        return self._core.winsim_clipboard_format(name)
    # COM objects and the shell's desktop view.

    def com_objects(self):
        """Every COM object winsim handed out since the reset, in order of making: dictionaries
        with 'id', 'kind', 'refs' (references callers hold), 'destroyed' (a caller's object whose
        count dropped to 0) and 'interfaces' ({name: interface pointer}). A Release too many is
        a fault, failing the test."""
        return _native.read_value(self._core.winsim_com_objects)

    def force_com_result(self, entry, status):
        """From now until reset(), the COM entry `entry` ("IShellWindows::FindWindowSW",
        "IDispatch::QueryInterface", "CoCreateInstance", ...) answers `status` (an HRESULT) and
        hands out no object; with 0 it reports success with a NULL out-pointer. An entry that
        writes plain values (GetSpacing, GetViewModeAndIconSize) still writes them."""
        self._core.winsim_com_force(entry.encode(), _signed32(status))

    def set_desktop_view(self, *, icon_size=48, spacing=(0, 0), mode=1, hwnd=0, present=True):
        """The shell's desktop folder view that FindWindowSW(SWC_DESKTOP) reaches: its icon size,
        icon spacing in pixels and view mode (FVM_ICON 1). present=False: the shell has no desktop
        window (FindWindowSW answers S_FALSE), as on a fresh desktop."""
        self._core.winsim_set_desktop_view(int(bool(present)), _handle(hwnd), mode, icon_size, *spacing)

    # Displays and settings.

    def set_monitors(self, monitors):
        """Replaces the monitors, in the order EnumDisplayMonitors reports them; each is a dict
        with 'rect' (left, top, right, bottom) and optionally 'work' (default the rect),
        'primary' (False), 'dpi' (96), 'dpi_status' (the HRESULT GetDpiForMonitor answers, 0) and
        'info' (False: GetMonitorInfoW fails for it). Returns the HMONITORs."""
        self._core.winsim_clear_monitors()
        handles = []
        for m in monitors:
            rect = m["rect"]
            handles.append(self._core.winsim_add_monitor(
                *rect, *m.get("work", rect), int(bool(m.get("primary", False))), m.get("dpi", 96),
                _signed32(m.get("dpi_status", 0)), int(bool(m.get("info", True)))))
        return handles

    def set_system_dpi(self, dpi):
        self._core.winsim_set_system_dpi(dpi)

    def set_wallpaper(self, path):
        """The path SPI_GETDESKWALLPAPER reports ("" for none); the file itself is the test's."""
        self._core.winsim_set_wallpaper(path)

    def set_icon_title_font(self, face, height, weight):
        """The icon-title font at 96 DPI (height as LOGFONTW's lfHeight, negative for a character
        height); SystemParametersInfoForDpi scales the height to the DPI asked for."""
        self._core.winsim_set_icon_title_font(face, height, weight)

    def set_desktop_color(self, red, green, blue):
        self._core.winsim_set_desktop_color(red | green << 8 | blue << 16)

    # The registry (the winreg stand-in).

    def set_registry_value(self, path, name, data, kind=None):
        """A value under HKEY_CURRENT_USER\\path (the key and those above it are made); the type
        follows the data unless `kind` (winreg.REG_*) is given."""
        registry.set_value(path, name, data, kind)

    def delete_registry_value(self, path, name):
        registry.delete_value(path, name)

    # The recycle bin.

    def set_recycle_folder(self, folder):
        """FO_DELETE moves items into `folder` from now until reset() (None: the default one,
        under the host's temporary folder)."""
        self._core.winsim_set_recycle_folder(None if folder is None else os.fspath(folder))

    def recycle_bin(self):
        """{'folder': the folder in use, 'items': [(original path, path in the bin), ...]}."""
        return _native.read_value(self._core.winsim_recycle_bin)

    def set_file_operation_outcome(self, result, aborted=False):
        """The next SHFileOperationW answers `result` with the aborted flag `aborted`, and moves
        nothing (a user who cancelled, a failure of the system)."""
        self._core.winsim_set_file_operation_outcome(result, int(bool(aborted)))

    # Drives, the user, processes.

    def set_drive_type(self, root, drive_type):
        """GetDriveTypeW(root) answers `drive_type` from now until reset() (root as "C:\\",
        compared without regard to case); every root not set answers 1, DRIVE_NO_ROOT_DIR."""
        self._core.winsim_set_drive_type(root, drive_type)

    def refuse_elevation(self, refuse=True):
        """The user declines elevation: ShellExecuteExW with "runas" fails with 1223."""
        self._core.winsim_refuse_elevation(int(bool(refuse)))

    def kernel_handles(self):
        """[(handle, 'token' or 'process', process id or 0), ...]: handles not yet closed."""
        return _native.read_value(self._core.winsim_kernel_handles)

    def user_sid(self):
        """The text form of the identifier of the user the process runs as."""
        return _native.read_value(self._core.winsim_user_sid)


    # GDI objects and injected failures.

    def make_icon(self, width, height, bgra=None, mask=None):
        """A new icon handle (an int) from pixels: `bgra` is width*height pixels of four bytes
        (blue, green, red, alpha), rows from the top, or None for a monochrome icon; `mask` one
        byte per pixel (non-zero is 1, a transparent pixel of the AND mask), width*height for a
        colour icon and width*2*height (AND rows above XOR rows) for a monochrome one, or None for
        an icon without a mask. The caller destroys it with DestroyIcon."""
        pixels = width * height
        if bgra is not None and len(bgra) != pixels * 4:
            raise ValueError(f"bgra must hold {pixels * 4} bytes, not {len(bgra)}")
        if mask is not None and len(mask) != pixels * (1 if bgra is not None else 2):
            raise ValueError("mask must hold one byte per pixel (twice the rows for a monochrome icon)")
        h = self._core.winsim_make_icon(width, height, None if bgra is None else bytes(bgra),
                                        None if mask is None else bytes(mask))
        if not h:
            raise ValueError("an icon needs a size of 1 to 4096 pixels and pixels or a mask")
        return h

    def gdi_objects(self):
        """The live GDI objects: {'icons': [...], 'bitmaps': [...], 'dcs': [...]} (handles)."""
        return _native.read_value(self._core.winsim_gdi_objects)


    # The shell's icons.

    def set_shell_icon(self, path, large, jumbo):
        """The shell shows `path` (its exact text, for a file or folder that exists) with its own
        icon: `large` and `jumbo` are (edge, bgra, mask) for SHGetFileInfoW's large icon and the
        jumbo image list, bgra the edge*edge pixels as make_icon takes them, mask None or one byte
        per pixel. Returns the icon's index in the system image list. Other paths show the
        default file or folder icon."""
        args = []
        for edge, pixels, mask in (large, jumbo):
            if len(pixels) != edge * edge * 4 or (mask is not None and len(mask) != edge * edge):
                raise ValueError("bgra must hold edge*edge*4 bytes and mask edge*edge")
            args += [edge, bytes(pixels), None if mask is None else bytes(mask)]
        index = self._core.winsim_set_shell_icon(path, *args)
        if index < 0:
            raise ValueError("an icon needs an edge of 1 to 4096 pixels")
        return index

    def add_file_icon(self, path, edge, bgra, mask=None, resource_id=0):
        """One more icon resource of the file `path` (its exact text) for ExtractIconExW, with a
        resource identifier (a negative index names it); returns its position in the file."""
        if len(bgra) != edge * edge * 4 or (mask is not None and len(mask) != edge * edge):
            raise ValueError("bgra must hold edge*edge*4 bytes and mask edge*edge")
        position = self._core.winsim_add_file_icon(path, resource_id, edge, bytes(bgra),
                                                   None if mask is None else bytes(mask))
        if position < 0:
            raise ValueError("an icon needs an edge of 1 to 4096 pixels")
        return position

_desktop = None


def desktop():
    global _desktop
    if _desktop is None:
        _desktop = Desktop()
    return _desktop
