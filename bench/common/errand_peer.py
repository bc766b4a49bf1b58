"""Errand's timed methods as an ordinary Python class.

The benchmark runs this file as the interpreter runs it and compiled by Cython into
build/bench-peer/. The class holds the very objects of an Errand instance (its three declared
libraries and its constants), so every side makes the same system calls on the same state.

The record types made per call keep their pointer types in ctypes' cache here, as that Python
would; the module drops them when the call ends, a cost the module alone pays.
"""

import ctypes
import os
import struct
import time
from ctypes import wintypes


def drop_list_paths(DragQueryFileW, create_unicode_buffer, hdrop):
    count = DragQueryFileW(hdrop, 0xFFFFFFFF, None, 0)
    paths = []
    for i in range(count):
        buf = create_unicode_buffer(4096)
        DragQueryFileW(hdrop, i, buf, 4096)
        if buf.value:
            paths.append(buf.value)
    return paths


def wait_milliseconds(timeout):
    product = timeout * 1000
    if isinstance(product, (str, bytes, bytearray)):
        raise TypeError("a time-out is a number of seconds")
    return max(0, min(0xFFFFFFFE, int(product)))


class ErrandPeer:
    SHARED = ("k32", "u32", "s32", "CF_HDROP", "GHND", "DROPEFFECT_COPY", "DROPEFFECT_MOVE", "FO_DELETE",
              "FOF_SILENT", "FOF_NOCONFIRMATION", "FOF_ALLOWUNDO", "FOF_NOERRORUI",
              "SEE_MASK_NOCLOSEPROCESS", "SEE_MASK_NOASYNC")

    def __init__(self, native):
        for name in self.SHARED:
            setattr(self, name, getattr(native, name))

    def _open_clip(self):
        for _ in range(5):
            if self.u32.OpenClipboard(None):
                return True
            time.sleep(0.02)
        return False

    def _alloc(self, data):
        h = self.k32.GlobalAlloc(self.GHND, len(data))
        if not h:
            return None
        p = self.k32.GlobalLock(h)
        if not p:
            self.k32.GlobalFree(h)
            return None
        try:
            ctypes.memmove(p, data, len(data))
        except BaseException:
            self.k32.GlobalUnlock(h)
            self.k32.GlobalFree(h)
            raise
        self.k32.GlobalUnlock(h)
        return h

    def copy_files(self, paths, cut=False):
        paths = [os.path.abspath(p) for p in paths if p]
        if not paths:
            return False
        filelist = ("\0".join(paths) + "\0\0").encode("utf-16-le")
        header = struct.pack("<Iiiii", 20, 0, 0, 0, 1)
        blob = header + filelist
        if not self._open_clip():
            return False
        pending = None
        try:
            try:
                self.u32.EmptyClipboard()
                h = pending = self._alloc(blob)
                if not h or not self.u32.SetClipboardData(self.CF_HDROP, h):
                    return False
                pending = None
                eff = struct.pack("<I", self.DROPEFFECT_MOVE if cut else self.DROPEFFECT_COPY)
                he = pending = self._alloc(eff)
                cf = self.u32.RegisterClipboardFormatW("Preferred DropEffect")
                if he and cf and self.u32.SetClipboardData(cf, he):
                    pending = None
                return True
            finally:
                if pending:
                    self.k32.GlobalFree(pending)
        finally:
            self.u32.CloseClipboard()

    def paste_files(self):
        if not self._open_clip():
            return [], False
        try:
            paths = []
            h = self.u32.GetClipboardData(self.CF_HDROP)
            if h:
                paths = drop_list_paths(self.s32.DragQueryFileW, ctypes.create_unicode_buffer, h)
            is_cut = False
            cf = self.u32.RegisterClipboardFormatW("Preferred DropEffect")
            he = self.u32.GetClipboardData(cf)
            if he:
                p = self.k32.GlobalLock(he)
                if p:
                    try:
                        if self.k32.GlobalSize(he) >= 4:
                            eff = struct.unpack("<I", ctypes.string_at(p, 4))[0]
                            is_cut = bool(eff & self.DROPEFFECT_MOVE) and not (eff & self.DROPEFFECT_COPY)
                    finally:
                        self.k32.GlobalUnlock(he)
            return paths, is_cut
        finally:
            self.u32.CloseClipboard()

    def delete_to_recycle(self, paths, silent=False):
        paths = [os.path.abspath(p) for p in paths if p and os.path.exists(p)]
        if not paths:
            return False

        class SHFILEOPSTRUCTW(ctypes.Structure):
            _fields_ = [("hwnd", wintypes.HWND), ("wFunc", wintypes.UINT), ("pFrom", wintypes.LPCWSTR),
                        ("pTo", wintypes.LPCWSTR), ("fFlags", ctypes.c_ushort),
                        ("fAnyOperationsAborted", wintypes.BOOL), ("hNameMappings", wintypes.LPVOID),
                        ("lpszProgressTitle", wintypes.LPCWSTR)]
        self.s32.SHFileOperationW.restype = ctypes.c_int
        self.s32.SHFileOperationW.argtypes = [ctypes.POINTER(SHFILEOPSTRUCTW)]
        buf = ctypes.create_unicode_buffer("\0".join(paths) + "\0\0")
        op = SHFILEOPSTRUCTW()
        op.hwnd = None
        op.wFunc = self.FO_DELETE
        op.pFrom = ctypes.cast(buf, wintypes.LPCWSTR)
        op.fFlags = self.FOF_ALLOWUNDO | self.FOF_NOERRORUI | self.FOF_NOCONFIRMATION
        if silent:
            op.fFlags |= self.FOF_SILENT
        try:
            r = self.s32.SHFileOperationW(ctypes.byref(op))
            return r == 0 and not op.fAnyOperationsAborted
        except Exception:
            return False

    @staticmethod
    def _guid(text):
        import uuid

        class GUID(ctypes.Structure):
            _fields_ = [("Data1", wintypes.DWORD), ("Data2", wintypes.WORD), ("Data3", wintypes.WORD),
                        ("Data4", ctypes.c_ubyte * 8)]
        g = GUID()
        ctypes.memmove(ctypes.byref(g), uuid.UUID(text).bytes_le, 16)
        return g

    def shortcut_target(self, path):
        try:
            key = (os.path.normcase(path), os.path.getmtime(path))
        except Exception:
            return ""
        cache = self.__dict__.setdefault("_lnk_cache", {})
        if key in cache:
            return cache[key]
        target = ""
        psl, ppf = ctypes.c_void_p(), ctypes.c_void_p()

        def vcall(ptr, index, argtypes, *args):
            vtbl = ctypes.c_void_p.from_address(ptr.value).value
            entry = ctypes.c_void_p.from_address(vtbl + 8 * index).value
            return ctypes.WINFUNCTYPE(ctypes.c_int, ctypes.c_void_p, *argtypes)(entry)(ptr, *args)
        try:
            try:
                ole32 = ctypes.windll.ole32
                ole32["CoInitializeEx"](None, 2)
                clsid = self._guid("00021401-0000-0000-C000-000000000046")
                iid_link = self._guid("000214F9-0000-0000-C000-000000000046")
                iid_file = self._guid("0000010B-0000-0000-C000-000000000046")
                P = ctypes.c_void_p
                if (ole32["CoCreateInstance"](ctypes.byref(clsid), None, 1, ctypes.byref(iid_link),
                                              ctypes.byref(psl)) == 0
                        and vcall(psl, 0, [P, ctypes.POINTER(P)], ctypes.byref(iid_file), ctypes.byref(ppf)) == 0
                        and vcall(ppf, 5, [wintypes.LPCWSTR, wintypes.DWORD], os.path.abspath(path), 0) == 0):
                    buf = ctypes.create_unicode_buffer(1024)
                    if vcall(psl, 3, [wintypes.LPWSTR, ctypes.c_int, P, wintypes.DWORD], buf, 1024, None, 4) == 0:
                        target = os.path.expandvars(buf.value)
            except Exception:
                target = ""
        finally:
            for p in (ppf, psl):
                if p:
                    try:
                        vcall(p, 2, [])
                    except Exception:
                        pass
        if len(cache) > 2000:
            cache.clear()
        cache[key] = target
        return target

    def run_elevated(self, exe, params, timeout=120):
        class SHELLEXECUTEINFOW(ctypes.Structure):
            _fields_ = [("cbSize", wintypes.DWORD), ("fMask", wintypes.ULONG), ("hwnd", wintypes.HWND),
                        ("lpVerb", wintypes.LPCWSTR), ("lpFile", wintypes.LPCWSTR),
                        ("lpParameters", wintypes.LPCWSTR), ("lpDirectory", wintypes.LPCWSTR),
                        ("nShow", ctypes.c_int), ("hInstApp", wintypes.HINSTANCE), ("lpIDList", wintypes.LPVOID),
                        ("lpClass", wintypes.LPCWSTR), ("hkeyClass", wintypes.HKEY), ("dwHotKey", wintypes.DWORD),
                        ("hIconOrMonitor", wintypes.HANDLE), ("hProcess", wintypes.HANDLE)]
        for value, what in ((exe, "exe"), (params, "params")):
            if value is not None and not isinstance(value, str):
                raise TypeError(f"{what} must be a text or None, not {type(value).__name__}")
        sei = SHELLEXECUTEINFOW()
        sei.cbSize = ctypes.sizeof(sei)
        sei.fMask = self.SEE_MASK_NOCLOSEPROCESS | self.SEE_MASK_NOASYNC
        sei.lpVerb = "runas"
        sei.lpFile = exe
        sei.lpParameters = params
        sei.nShow = 0
        try:
            self.s32.ShellExecuteExW.restype = wintypes.BOOL
            self.s32.ShellExecuteExW.argtypes = [ctypes.POINTER(SHELLEXECUTEINFOW)]
            if not self.s32.ShellExecuteExW(ctypes.byref(sei)) or not sei.hProcess:
                return None
            try:
                self.k32.WaitForSingleObject.restype = wintypes.DWORD
                self.k32.WaitForSingleObject.argtypes = [wintypes.HANDLE, wintypes.DWORD]
                self.k32.GetExitCodeProcess.argtypes = [wintypes.HANDLE, ctypes.POINTER(wintypes.DWORD)]
                self.k32.CloseHandle.argtypes = [wintypes.HANDLE]
                self.k32.WaitForSingleObject(sei.hProcess, wait_milliseconds(timeout))
                code = wintypes.DWORD(0)
                self.k32.GetExitCodeProcess(sei.hProcess, ctypes.byref(code))
                return code.value
            finally:
                self.k32.CloseHandle(sei.hProcess)
        except Exception:
            return None
