// What the areas of paddock share: the module's constants and its frame.
#pragma once

#include "frame.h"
#include "win/declarations.h"

namespace paddock {

// Declares what the source files of paddock have in common: the table N of interned names, numbers
// and tuples, the module object M, the numbering of shared scopes and inner functions, and the
// functions that M exposes as methods. Methods keep their state in attributes of the Python object
// and reach it through names from N, mostly in dictionaries keyed by window handle. A window is
// usually parented first, then has its input joined, and release finally drops its records.
struct Constants;
extern Constants N;

// Entries made with ZEVIZ_NAME are looked up as Python attributes, so renaming one here changes
// which attribute the methods read.
struct Constants : zeviz::ConstantTable {
  // imported modules and what is read of them
  // keyword arguments: threading.Thread
  ZEVIZ_NAME(daemon);
  ZEVIZ_NAME(target);
  ZEVIZ_NAME(ctypes);
  ZEVIZ_NAME(threading);
  ZEVIZ_NAME(time);
  ZEVIZ_NAME(wintypes);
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
  // Maps a window to the set of thread ids already joined to its host's thread. attach_input_chain
  // skips those, and attach_to_desktop removes the entry so that a new parent starts afresh.
  ZEVIZ_NAME(_input_attached);
  // Maps a window to its host, written once get_parent has confirmed the new parent.
  ZEVIZ_NAME(_parented);
  // Windows whose position changes enable_drop_proc leaves alone; for others it adds SWP_NOZORDER.
  ZEVIZ_NAME(_allow_zorder);
  // Maps a window to its previous procedure and the thunk replacing it. Holding the thunk here
  // matters because ctypes does not keep it alive for Windows.
  ZEVIZ_NAME(_subclassed);
  ZEVIZ_NAME(_hwnd_fence);
  // Thunks of released windows, kept for a while because a call may still be running through one.
  ZEVIZ_NAME(_graveyard);
  ZEVIZ_NAME(_refused_thunks);
  ZEVIZ_NAME(_drop_cb);
  ZEVIZ_NAME(_wheel_cb);
  ZEVIZ_NAME(_click_cb);
  // Set before the thread starts, so a second install_wheel_scroll returns at once.
  ZEVIZ_NAME(_wheel_started);
  ZEVIZ_NAME(_wheel_hook);
  // Keeps the hook's thunk alive; wheel_thread must set it before calling _hook, which installs
  // it.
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

  ZEVIZ_NAME(Progman);
  ZEVIZ_NAME(SHELLDLL_DefView);
  ZEVIZ_NAME(get);
  ZEVIZ_NAME(pop);
  ZEVIZ_NAME(setdefault);
  ZEVIZ_NAME(append);
  ZEVIZ_NAME(desktop_host);
  ZEVIZ_NAME(get_parent);
  ZEVIZ_NAME(is_window);
  ZEVIZ_NAME(get_dpi);
  ZEVIZ_NAME(HWND_TOP);
  ZEVIZ_NAME(SWP_NOSIZE);
  ZEVIZ_NAME(SWP_NOMOVE);
  ZEVIZ_NAME(SWP_NOZORDER);
  ZEVIZ_NAME(SWP_NOACTIVATE);
  ZEVIZ_NAME(SWP_NOOWNERZORDER);
  ZEVIZ_NAME(SWP_ASYNCWINDOWPOS);
  ZEVIZ_NAME(GW_HWNDPREV);

  ZEVIZ_NAME(Thread);
  ZEVIZ_NAME(start);
  ZEVIZ_NAME(_wheel_thread);
  ZEVIZ_NAME(_hook);
  ZEVIZ_NAME(_ll_mouse);
  ZEVIZ_NAME(_fence_at);
  ZEVIZ_NAME(_handle_drop);
  ZEVIZ_NAME(from_address);
  ZEVIZ_NAME(message);
  ZEVIZ_NAME(hWnd);
  ZEVIZ_NAME(cast);
  ZEVIZ_NAME(value);
  ZEVIZ_NAME(create_unicode_buffer);
  ZEVIZ_NAME(WH_MOUSE_LL);
  ZEVIZ_NAME(HOOK_REFRESH_MS);
  ZEVIZ_NAME(WM_TIMER);
  ZEVIZ_NAME(WM_MOUSEWHEEL);
  ZEVIZ_NAME(WM_LBUTTONDOWN);
  ZEVIZ_NAME(WM_RBUTTONDOWN);
  ZEVIZ_NAME(WM_DROPFILES);
  ZEVIZ_NAME(WM_SYSCOMMAND);
  ZEVIZ_NAME(WM_WINDOWPOSCHANGING);
  ZEVIZ_NAME(SC_MINIMIZE);
  ZEVIZ_NAME(GWLP_WNDPROC);

  ZEVIZ_INT(zero, 0);
  // Limits fence_at to the window under the pointer and seven ancestors.
  ZEVIZ_INT(eight, 8);
  // Windows uses the low four bits of a WM_SYSCOMMAND command itself, so they are cleared before
  // comparing: 0xF023 becomes 0xF020, SC_MINIMIZE.
  ZEVIZ_INT(command_mask, 0xFFF0);
  ZEVIZ_INT(sixteen, 16);
  // Cuts the shifted wheel data to 16 bits: 0xFF880000 gives 0xFF88, which as a signed number is
  // -120.
  ZEVIZ_INT(low_word_mask, 0xFFFF);
  ZEVIZ_INT(one, 1);
  ZEVIZ_INT(two, 2);
  ZEVIZ_INT(n256, 256);
  ZEVIZ_FLOAT(n96_0, 96.0);
  ZEVIZ_INT(n96, 96);
  ZEVIZ_FLOAT(zero_seconds, 0.0);

  // builtins the methods use
  ZEVIZ_BUILTIN(range);
  ZEVIZ_BUILTIN(round);

  // constant tuples
  ZEVIZ_COMPOSITE(defaults_none, [] { return py::object(py::make_tuple(py::none())); });
  ZEVIZ_COMPOSITE(defaults_true, [] { return py::object(py::make_tuple(true)); });
  // Stands in for a missing _subclassed entry and has the same shape, so its first item, 0, sends
  // the message to DefWindowProcW.
  ZEVIZ_COMPOSITE(no_procedure, [] { return py::object(py::make_tuple(0, py::none())); });
  // The slice [:-64]: deleting it from a list of 65 removes the oldest item, and from 64 or fewer
  // removes nothing.
  ZEVIZ_COMPOSITE(all_but_newest_64, [] {
    return zeviz::owned(PySlice_New(nullptr, py::int_(-64).ptr(), nullptr));
  });
};

extern zeviz::Module M;

// Records of the variables that enclosing methods share with their inner functions.
enum ScopeKind : std::size_t { kDesktopHostScope, kAttachInputChainScope, kEnableDropScope };
namespace DesktopHostScope {
// found is a one-element list, so the callback can replace the result that desktop_host returns.
enum : std::size_t { self, found };
}
namespace AttachInputChainScope {
enum : std::size_t { kids };
}
namespace EnableDropScope {
enum : std::size_t { self };
}
enum InnerFunction : std::size_t { kDesktopHostCallback, kAttachInputChainCallback, kEnableDropProc };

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

// desktop host, attachment, input chain
// self.user32.FindWindowExW(window, None, "SHELLDLL_DefView", None): the icon view directly
// inside `window`, or a false value.
py::object icon_view_in(py::handle self, py::handle window);
// Falls back to Progman, or 0, when no top-level window holds the icon view.
py::object desktop_host(py::handle self);
// Returning False ends the enumeration, so the first match wins.
py::object desktop_host_cb(zeviz::Scope& scope, py::handle h, py::handle lparam);
py::object attach_to_desktop(py::handle self, py::handle hwnd, py::handle host);
py::object parent_ok(py::handle self, py::handle hwnd);
// Needs a host recorded by attach_to_desktop. A thread that fails to join is not recorded and is
// tried again on the next call, though the result is still True.
py::object attach_input_chain(py::handle self, py::handle hwnd);
py::object attach_input_chain_cb(zeviz::Scope& scope, py::handle h, py::handle lparam);

// z-order, placement, rounded corners
py::object raise_in_parent(py::handle self, py::handle hwnd);
py::object needs_raise(py::handle self, py::handle hwnd);
py::object move_resize(py::handle self, py::handle hwnd, py::handle x, py::handle y, py::handle w,
                       py::handle h, py::handle wait);
py::object set_corner_radius(py::handle self, py::handle hwnd, py::handle w, py::handle h,
                             py::handle radius);

// callables, mouse-hook thread
py::object set_drop_callback(py::handle self, py::handle cb);
py::object set_wheel_callback(py::handle self, py::handle cb);
py::object set_click_callback(py::handle self, py::handle cb);
py::object install_wheel_scroll(py::handle self);
// Must run on the thread with the message loop, since Windows calls a low-level hook on the thread
// that installed it.
py::object hook(py::handle self);
py::object wheel_thread(py::handle self);
py::object fence_at(py::handle self, py::handle pt);
// Returns 1 to swallow a wheel turn over a fence, even with no wheel callback set; button presses
// are passed on.
py::object ll_mouse(py::handle self, py::handle nCode, py::handle wParam, py::handle lParam);

// drops and release
py::object enable_drop(py::handle self, py::handle hwnd, py::handle fence_id);
py::object enable_drop_proc(zeviz::Scope& scope, py::handle h, py::handle msg, py::handle wparam,
                            py::handle lparam);
py::object handle_drop(py::handle self, py::handle hwnd, py::handle hdrop);
// Puts the old procedure back only if the window still exists.
py::object release(py::handle self, py::handle hwnd);

}  // namespace paddock
