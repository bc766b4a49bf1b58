// FenceNative's constructor and its system-function declarations.
#include "paddock.h"

namespace paddock {

using zeviz::call_method;
using zeviz::declare;
using zeviz::declare_args;

// def __init__(self):
py::object init(py::handle self) {
  py::object ctypes = M.global(N.ctypes);
  py::object wintypes = M.global(N.wintypes);
  // The libraries come first because _define_protos reads all three from self.
  self.attr(N.user32) = zeviz::bind_library(ctypes, N.user32);
  self.attr(N.shell32) = zeviz::bind_library(ctypes, N.shell32);
  self.attr(N.gdi32) = zeviz::bind_library(ctypes, N.gdi32);

  // LRESULT and LONG_PTR are signed and as wide as a pointer: 8 bytes in a 64-bit process, 4 in a
  // 32-bit one. A plain C int would cut addresses and message results in half on 64-bit.
  self.attr(N.LRESULT) = ctypes.attr(N.c_ssize_t);
  self.attr(N.LONG_PTR) = ctypes.attr(N.c_ssize_t);

  // The first argument of a prototype is the return type and the rest are the parameters. A
  // callback made from one must stay referenced for as long as Windows may call it, since ctypes
  // frees the thunk along with the object.
  py::object prototype = ctypes.attr(N.WINFUNCTYPE);
  self.attr(N.WNDPROC) = prototype(self.attr(N.LRESULT), wintypes.attr(N.HWND), wintypes.attr(N.UINT),
                                   wintypes.attr(N.WPARAM), wintypes.attr(N.LPARAM));
  // An enumeration callback returns nonzero to go on and zero to stop.
  self.attr(N.ENUMPROC) = prototype(wintypes.attr(N.BOOL), wintypes.attr(N.HWND), wintypes.attr(N.LPARAM));
  self.attr(N.HOOKPROC) = prototype(self.attr(N.LRESULT), ctypes.attr(N.c_int), wintypes.attr(N.WPARAM),
                                    wintypes.attr(N.LPARAM));

  py::tuple record = zeviz::tuple_of(ctypes.attr(N.Structure));
  py::object WINDOWPOS = M.make_class(
      N.WINDOWPOS, "FenceNative.__init__.<locals>.WINDOWPOS", record, [&](py::handle ns) {
        // The order and types of the fields fix their offsets, so they have to match the Windows
        // record. In a 64-bit process the two handles take bytes 0 to 15, x, y, cx and cy follow
        // at 16, 20, 24 and 28, and flags sits at 32.
        ns[N._fields_] = zeviz::fields({{N.hwnd, wintypes.attr(N.HWND)},
                                         {N.hwndInsertAfter, wintypes.attr(N.HWND)},
                                         {N.x, ctypes.attr(N.c_int)},
                                         {N.y, ctypes.attr(N.c_int)},
                                         {N.cx, ctypes.attr(N.c_int)},
                                         {N.cy, ctypes.attr(N.c_int)},
                                         {N.flags, wintypes.attr(N.UINT)}});
      });
  py::object MSLLHOOKSTRUCT = M.make_class(
      N.MSLLHOOKSTRUCT, "FenceNative.__init__.<locals>.MSLLHOOKSTRUCT", record, [&](py::handle ns) {
        // On 64-bit, pt fills bytes 0 to 7, the three DWORDs sit at 8, 12 and 16, and four bytes
        // of padding put dwExtraInfo at 24. For a wheel message the high word of mouseData is a
        // signed step read here as unsigned: -120 arrives as 0xFF88, or 65416.
        ns[N._fields_] = zeviz::fields({{N.pt, wintypes.attr(N.POINT)},
                                         {N.mouseData, wintypes.attr(N.DWORD)},
                                         {N.flags, wintypes.attr(N.DWORD)},
                                         {N.time, wintypes.attr(N.DWORD)},
                                         {N.dwExtraInfo, ctypes.attr(N.c_void_p)}});
      });
  self.attr(N.WINDOWPOS) = WINDOWPOS;
  self.attr(N.MSLLHOOKSTRUCT) = MSLLHOOKSTRUCT;

  // This has to follow the libraries, LRESULT, LONG_PTR and the callback prototypes, all of which
  // the declarations read from self.
  call_method(self, N._define_protos);

  // The containers are created per instance, so two instances share no bookkeeping.
  self.attr(N._input_attached) = py::dict();
  self.attr(N._parented) = py::dict();
  self.attr(N._allow_zorder) = py::set();
  self.attr(N._subclassed) = py::dict();
  self.attr(N._hwnd_fence) = py::dict();
  self.attr(N._graveyard) = py::list();
  self.attr(N._refused_thunks) = py::dict();
  self.attr(N._drop_cb) = py::none();
  self.attr(N._wheel_cb) = py::none();
  self.attr(N._click_cb) = py::none();
  self.attr(N._wheel_started) = zeviz::boolean(false);
  self.attr(N._wheel_hook) = py::none();
  self.attr(N._wheel_proc) = py::none();
  self.attr(N.hook_installed_at) = N.zero_seconds;
  return py::none();
}

// def _define_protos(self):
py::object define_protos(py::handle self) {
  // ctypes keeps a function object on its library once it has been looked up, so a declaration
  // made here also holds for later calls through self.user32.
  py::object u = self.attr(N.user32);
  py::object ctypes = M.global(N.ctypes);
  py::object wintypes = M.global(N.wintypes);
  auto W = [&](const zeviz::Name& name) { return wintypes.attr(name); };
  auto C = [&](const zeviz::Name& name) { return ctypes.attr(name); };
  auto pointer_to = [&](const zeviz::Name& record) { return call_method(ctypes, N.POINTER, W(record)); };
  py::object HWND = W(N.HWND), UINT = W(N.UINT), WPARAM = W(N.WPARAM), LPARAM = W(N.LPARAM);
  py::object BOOL = W(N.BOOL), HANDLE = W(N.HANDLE), c_int = C(N.c_int);
  py::object LRESULT = self.attr(N.LRESULT);

  // Undeclared, a function is taken to return a C int, which would drop the upper half of a 64-bit
  // pointer-sized result. The string parameters accept None as a null pointer, which matches any
  // class or title.
  declare(u.attr(N.FindWindowW), HWND, {W(N.LPCWSTR), W(N.LPCWSTR)});
  declare(u.attr(N.FindWindowExW), HWND, {HWND, HWND, W(N.LPCWSTR), W(N.LPCWSTR)});
  declare(u.attr(N.SetWindowPos), BOOL, {HWND, HWND, c_int, c_int, c_int, c_int, UINT});
  declare(u.attr(N.GetWindowRect), BOOL, {HWND, pointer_to(N.RECT)});
  declare(u.attr(N.ShowWindow), BOOL, {HWND, c_int});
  declare(u.attr(N.ShowWindowAsync), BOOL, {HWND, c_int});
  declare(u.attr(N.IsWindowVisible), BOOL, {HWND});
  declare(u.attr(N.GetCursorPos), BOOL, {pointer_to(N.POINT)});
  declare(u.attr(N.IsIconic), BOOL, {HWND});
  declare(u.attr(N.IsWindow), BOOL, {HWND});
  declare(u.attr(N.SetParent), HWND, {HWND, HWND});
  declare(u.attr(N.GetParent), HWND, {HWND});
  declare(u.attr(N.GetAncestor), HWND, {HWND, UINT});
  declare(u.attr(N.ScreenToClient), BOOL, {HWND, pointer_to(N.POINT)});
  // With a prototype as parameter type, ctypes rejects a bare Python function; the caller must
  // wrap it in ENUMPROC first.
  declare(u.attr(N.EnumWindows), BOOL, {self.attr(N.ENUMPROC), LPARAM});
  declare(u.attr(N.EnumChildWindows), BOOL, {HWND, self.attr(N.ENUMPROC), LPARAM});
  declare(u.attr(N.GetWindow), HWND, {HWND, UINT});
  declare(u.attr(N.AttachThreadInput), BOOL, {W(N.DWORD), W(N.DWORD), BOOL});
  // The untyped pointer takes either byref of a DWORD or None, for a caller that wants only the
  // thread id.
  declare(u.attr(N.GetWindowThreadProcessId), W(N.DWORD), {HWND, C(N.c_void_p)});
  declare(u.attr(N.SetWindowsHookExW), HANDLE, {c_int, self.attr(N.HOOKPROC), W(N.HINSTANCE), W(N.DWORD)});
  declare(u.attr(N.UnhookWindowsHookEx), BOOL, {HANDLE});
  declare(u.attr(N.CallNextHookEx), LRESULT, {HANDLE, c_int, WPARAM, LPARAM});
  // The point is passed by value here, while GetCursorPos and ScreenToClient take a pointer to
  // one.
  declare(u.attr(N.WindowFromPoint), HWND, {W(N.POINT)});
  // The result has three cases, hence a signed int: positive for a message, 0 for WM_QUIT and -1
  // for an error, which a plain truth test would take for a message.
  declare(u.attr(N.GetMessageW), c_int, {pointer_to(N.MSG), HWND, UINT, UINT});
  declare_args(u.attr(N.TranslateMessage), {pointer_to(N.MSG)});
  declare_args(u.attr(N.DispatchMessageW), {pointer_to(N.MSG)});
  declare(u.attr(N.SetTimer), C(N.c_size_t), {HWND, C(N.c_size_t), UINT, C(N.c_void_p)});
  // The previous procedure is an untyped address, so the integer obtained from _get_long or
  // _set_long can be passed as it is.
  declare(u.attr(N.CallWindowProcW), LRESULT, {C(N.c_void_p), HWND, UINT, WPARAM, LPARAM});
  declare(u.attr(N.DefWindowProcW), LRESULT, {HWND, UINT, WPARAM, LPARAM});
  // After a successful call the system owns the region, and the caller must neither use nor delete
  // it.
  declare(u.attr(N.SetWindowRgn), c_int, {HWND, W(N.HRGN), BOOL});

  // Optional: an older system lacks the per-window DPI query.
  try {
    self.attr(N._get_dpi) = u.attr(N.GetDpiForWindow);
  } catch (py::error_already_set& error) {
    // ctypes raises AttributeError when the library does not export the name. Only that becomes
    // None, which users of _get_dpi have to test for; other errors still end the construction.
    if (!error.matches(PyExc_AttributeError)) throw;
    self.attr(N._get_dpi) = py::none();
  }
  if (!self.attr(N._get_dpi).is_none()) declare(self.attr(N._get_dpi), UINT, {HWND});

  // Where the pointer-sized window longs are missing, the 32-bit ones stand in.
  self.attr(N._get_long) = zeviz::getattr(u, N.GetWindowLongPtrW, py::none());
  if (!zeviz::truth(self.attr(N._get_long))) self.attr(N._get_long) = u.attr(N.GetWindowLongW);
  self.attr(N._set_long) = zeviz::getattr(u, N.SetWindowLongPtrW, py::none());
  if (!zeviz::truth(self.attr(N._set_long))) self.attr(N._set_long) = u.attr(N.SetWindowLongW);
  // One declaration fits either variant: the 32-bit functions are chosen only where LONG_PTR is
  // itself 4 bytes wide.
  declare(self.attr(N._get_long), self.attr(N.LONG_PTR), {HWND, c_int});
  // The result is the previous value, so 0 can mean either a failure or a previous value of zero;
  // only the last-error code tells them apart.
  declare(self.attr(N._set_long), self.attr(N.LONG_PTR), {HWND, c_int, self.attr(N.LONG_PTR)});

  py::object shell32 = self.attr(N.shell32);
  declare(shell32.attr(N.DragAcceptFiles), py::none(), {HWND, BOOL});
  // Index 0xFFFFFFFF asks for the number of files, and a null buffer for the length of a name
  // without its terminator. These queries must come before DragFinish, which frees the handle.
  declare(shell32.attr(N.DragQueryFileW), UINT, {HANDLE, UINT, W(N.LPWSTR), UINT});
  declare(shell32.attr(N.DragFinish), py::none(), {HANDLE});
  declare(self.attr(N.gdi32).attr(N.CreateRoundRectRgn), W(N.HRGN), {c_int, c_int, c_int, c_int, c_int, c_int});
  return py::none();
}

}  // namespace paddock
