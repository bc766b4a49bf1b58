// Errand's constructor: its three libraries and the declarations every later call relies on.
#include "errand.h"

namespace errand {

using zeviz::declare;
using zeviz::declare_args;

// def __init__(self):
//     self.k32 = ctypes.WinDLL("kernel32", use_last_error=True)
//     self.u32 = ctypes.WinDLL("user32", use_last_error=True)
//     self.s32 = ctypes.WinDLL("shell32", use_last_error=True)
//     k, u, s = self.k32, self.u32, self.s32
//     k.GlobalAlloc.restype = wintypes.HGLOBAL
//     k.GlobalAlloc.argtypes = [wintypes.UINT, ctypes.c_size_t]
//     k.GlobalLock.restype = wintypes.LPVOID
//     k.GlobalLock.argtypes = [wintypes.HGLOBAL]
//     k.GlobalUnlock.argtypes = [wintypes.HGLOBAL]
//     u.OpenClipboard.restype = wintypes.BOOL
//     u.OpenClipboard.argtypes = [wintypes.HWND]
//     u.EmptyClipboard.restype = wintypes.BOOL
//     u.CloseClipboard.restype = wintypes.BOOL
//     u.SetClipboardData.restype = wintypes.HANDLE
//     u.SetClipboardData.argtypes = [wintypes.UINT, wintypes.HANDLE]
//     u.GetClipboardData.restype = wintypes.HANDLE
//     u.GetClipboardData.argtypes = [wintypes.UINT]
//     u.RegisterClipboardFormatW.restype = wintypes.UINT
//     u.RegisterClipboardFormatW.argtypes = [wintypes.LPCWSTR]
//     s.DragQueryFileW.restype = wintypes.UINT
//     s.DragQueryFileW.argtypes = [wintypes.HANDLE, wintypes.UINT, wintypes.LPWSTR, wintypes.UINT]
//     s.SHObjectProperties.restype = wintypes.BOOL
//     s.SHObjectProperties.argtypes = [wintypes.HWND, wintypes.DWORD, wintypes.LPCWSTR, wintypes.LPCWSTR]
//     k.GlobalFree.restype = wintypes.HGLOBAL
//     k.GlobalFree.argtypes = [wintypes.HGLOBAL]
//     k.GlobalSize.restype = ctypes.c_size_t
//     k.GlobalSize.argtypes = [wintypes.HGLOBAL]
//
// The last two serve the clipboard blocks' own safety: a block that no one took is freed, and a
// drop-effect block is read only as far as it reaches.
py::object init(py::handle self) {
  py::object ctypes = M.global(N.ctypes);
  py::object wintypes = M.global(N.wintypes);
  self.attr(N.k32) = zeviz::bind_library(ctypes, N.kernel32);
  self.attr(N.u32) = zeviz::bind_library(ctypes, N.user32);
  self.attr(N.s32) = zeviz::bind_library(ctypes, N.shell32);
  py::object k = self.attr(N.k32), u = self.attr(N.u32), s = self.attr(N.s32);
  auto W = [&](const zeviz::Name& name) { return wintypes.attr(name); };
  py::object HGLOBAL = W(N.HGLOBAL), HANDLE = W(N.HANDLE), UINT = W(N.UINT), BOOL = W(N.BOOL);
  py::object SIZE_T = ctypes.attr(N.c_size_t);

  declare(k.attr(N.GlobalAlloc), HGLOBAL, {UINT, SIZE_T});
  declare(k.attr(N.GlobalLock), W(N.LPVOID), {HGLOBAL});
  declare_args(k.attr(N.GlobalUnlock), {HGLOBAL});
  declare(u.attr(N.OpenClipboard), BOOL, {W(N.HWND)});
  u.attr(N.EmptyClipboard).attr(N.restype) = BOOL;
  u.attr(N.CloseClipboard).attr(N.restype) = BOOL;
  declare(u.attr(N.SetClipboardData), HANDLE, {UINT, HANDLE});
  declare(u.attr(N.GetClipboardData), HANDLE, {UINT});
  declare(u.attr(N.RegisterClipboardFormatW), UINT, {W(N.LPCWSTR)});
  declare(s.attr(N.DragQueryFileW), UINT, {HANDLE, UINT, W(N.LPWSTR), UINT});
  declare(s.attr(N.SHObjectProperties), BOOL, {W(N.HWND), W(N.DWORD), W(N.LPCWSTR), W(N.LPCWSTR)});
  declare(k.attr(N.GlobalFree), HGLOBAL, {HGLOBAL});
  declare(k.attr(N.GlobalSize), SIZE_T, {HGLOBAL});
  return py::none();
}

}  // namespace errand
