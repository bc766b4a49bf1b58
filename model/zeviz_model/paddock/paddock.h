// What the areas of paddock share: the module's constants and its frame.
#pragma once

#include "frame.h"

namespace paddock {

struct Constants : zeviz::ConstantTable {
  // imported modules and what is read of them
  ZEVIZ_NAME(ctypes);
  ZEVIZ_NAME(threading);
  ZEVIZ_NAME(time);
  ZEVIZ_NAME(wintypes);
  ZEVIZ_NAME(WinDLL);
  ZEVIZ_NAME(WINFUNCTYPE);
  ZEVIZ_NAME(Structure);
  ZEVIZ_NAME(POINTER);
  ZEVIZ_NAME(c_int);
  ZEVIZ_NAME(c_ssize_t);
  ZEVIZ_NAME(c_size_t);
  ZEVIZ_NAME(c_void_p);
  ZEVIZ_NAME(HWND);
  ZEVIZ_NAME(HANDLE);
  ZEVIZ_NAME(HINSTANCE);
  ZEVIZ_NAME(HRGN);
  ZEVIZ_NAME(BOOL);
  ZEVIZ_NAME(UINT);
  ZEVIZ_NAME(DWORD);
  ZEVIZ_NAME(WPARAM);
  ZEVIZ_NAME(LPARAM);
  ZEVIZ_NAME(LPCWSTR);
  ZEVIZ_NAME(LPWSTR);
  ZEVIZ_NAME(POINT);
  ZEVIZ_NAME(RECT);
  ZEVIZ_NAME(MSG);
  ZEVIZ_NAME(restype);
  ZEVIZ_NAME(argtypes);
  ZEVIZ_NAME(_fields_);

  // the class and its instance attributes
  ZEVIZ_NAME(FenceNative);
  ZEVIZ_NAME(user32);
  ZEVIZ_NAME(shell32);
  ZEVIZ_NAME(gdi32);
  ZEVIZ_NAME(LRESULT);
  ZEVIZ_NAME(LONG_PTR);
  ZEVIZ_NAME(WNDPROC);
  ZEVIZ_NAME(ENUMPROC);
  ZEVIZ_NAME(HOOKPROC);
  ZEVIZ_NAME(WINDOWPOS);
  ZEVIZ_NAME(MSLLHOOKSTRUCT);
  ZEVIZ_NAME(_define_protos);
  ZEVIZ_NAME(_get_dpi);
  ZEVIZ_NAME(_get_long);
  ZEVIZ_NAME(_set_long);
  ZEVIZ_NAME(_input_attached);
  ZEVIZ_NAME(_parented);
  ZEVIZ_NAME(_allow_zorder);
  ZEVIZ_NAME(_subclassed);
  ZEVIZ_NAME(_hwnd_fence);
  ZEVIZ_NAME(_graveyard);
  ZEVIZ_NAME(_drop_cb);
  ZEVIZ_NAME(_wheel_cb);
  ZEVIZ_NAME(_click_cb);
  ZEVIZ_NAME(_wheel_started);
  ZEVIZ_NAME(_wheel_hook);
  ZEVIZ_NAME(_wheel_proc);
  ZEVIZ_NAME(hook_installed_at);

  // record fields
  ZEVIZ_NAME(hwnd);
  ZEVIZ_NAME(hwndInsertAfter);
  ZEVIZ_NAME(x);
  ZEVIZ_NAME(y);
  ZEVIZ_NAME(cx);
  ZEVIZ_NAME(cy);
  ZEVIZ_NAME(flags);
  ZEVIZ_NAME(pt);
  ZEVIZ_NAME(mouseData);
  ZEVIZ_NAME(dwExtraInfo);

  // system functions
  ZEVIZ_NAME(FindWindowW);
  ZEVIZ_NAME(FindWindowExW);
  ZEVIZ_NAME(SetWindowPos);
  ZEVIZ_NAME(GetWindowRect);
  ZEVIZ_NAME(ShowWindow);
  ZEVIZ_NAME(ShowWindowAsync);
  ZEVIZ_NAME(IsWindowVisible);
  ZEVIZ_NAME(GetCursorPos);
  ZEVIZ_NAME(IsIconic);
  ZEVIZ_NAME(IsWindow);
  ZEVIZ_NAME(SetParent);
  ZEVIZ_NAME(GetParent);
  ZEVIZ_NAME(GetAncestor);
  ZEVIZ_NAME(ScreenToClient);
  ZEVIZ_NAME(EnumWindows);
  ZEVIZ_NAME(EnumChildWindows);
  ZEVIZ_NAME(GetWindow);
  ZEVIZ_NAME(AttachThreadInput);
  ZEVIZ_NAME(GetWindowThreadProcessId);
  ZEVIZ_NAME(SetWindowsHookExW);
  ZEVIZ_NAME(UnhookWindowsHookEx);
  ZEVIZ_NAME(CallNextHookEx);
  ZEVIZ_NAME(WindowFromPoint);
  ZEVIZ_NAME(GetMessageW);
  ZEVIZ_NAME(TranslateMessage);
  ZEVIZ_NAME(DispatchMessageW);
  ZEVIZ_NAME(SetTimer);
  ZEVIZ_NAME(CallWindowProcW);
  ZEVIZ_NAME(DefWindowProcW);
  ZEVIZ_NAME(SetWindowRgn);
  ZEVIZ_NAME(GetDpiForWindow);
  ZEVIZ_NAME(GetWindowLongPtrW);
  ZEVIZ_NAME(GetWindowLongW);
  ZEVIZ_NAME(SetWindowLongPtrW);
  ZEVIZ_NAME(SetWindowLongW);
  ZEVIZ_NAME(DragAcceptFiles);
  ZEVIZ_NAME(DragQueryFileW);
  ZEVIZ_NAME(DragFinish);
  ZEVIZ_NAME(CreateRoundRectRgn);

  // what method bodies read and call
  ZEVIZ_NAME(byref);
  ZEVIZ_NAME(left);
  ZEVIZ_NAME(top);
  ZEVIZ_NAME(right);
  ZEVIZ_NAME(bottom);
  ZEVIZ_NAME(add);
  ZEVIZ_NAME(discard);
  ZEVIZ_NAME(GA_PARENT);
  ZEVIZ_NAME(GWL_EXSTYLE);
  ZEVIZ_NAME(WS_EX_NOACTIVATE);
  ZEVIZ_NAME(WS_EX_TOOLWINDOW);
  ZEVIZ_NAME(WS_EX_APPWINDOW);
  ZEVIZ_NAME(SW_HIDE);
  ZEVIZ_NAME(SW_SHOWNA);
  ZEVIZ_NAME(SW_SHOWNOACTIVATE);

  ZEVIZ_INT(zero, 0);
  ZEVIZ_INT(n96, 96);
  ZEVIZ_FLOAT(zero_seconds, 0.0);

  // builtins the methods use
  ZEVIZ_BUILTIN(range);
  ZEVIZ_BUILTIN(round);
};

extern Constants N;
extern zeviz::Module M;

// construction
py::object init(py::handle self);
py::object define_protos(py::handle self);

// window queries, show and hide
py::object find_hwnd(py::handle self, py::handle title);
py::object is_window(py::handle self, py::handle hwnd);
py::object is_visible(py::handle self, py::handle hwnd);
py::object get_parent(py::handle self, py::handle hwnd);
py::object get_rect(py::handle self, py::handle hwnd);
py::object get_cursor_pos(py::handle self);
py::object get_dpi(py::handle self, py::handle hwnd);
py::object is_minimized(py::handle self, py::handle hwnd);
py::object set_desktop_exstyle(py::handle self, py::handle hwnd);
py::object show_no_activate(py::handle self, py::handle hwnd);
py::object hide(py::handle self, py::handle hwnd);
py::object restore_no_activate(py::handle self, py::handle hwnd);

}  // namespace paddock
