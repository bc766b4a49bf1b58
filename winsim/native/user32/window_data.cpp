// user32: window longs (styles, procedure, user data) and the window procedure chain.
#include "user32.h"

using namespace user32;
using winsim::find_window;
using winsim::guarded;
using winsim::state_mutex;
using winsim::to_hwnd;
using winsim::Window;

namespace {

// Gives windows their default message handling and reads or changes the values stored with each
// window. DefWindowProcW leads to default_proc, which turns system commands into show,
// hide-to-icon or close steps and position changes into move and size messages. The exported
// window long functions check what is special to their width and share get_long and set_long.
// Window fields are touched under the state lock, while messages and style changes go out after it
// is released.
LRESULT default_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace

// Declared ahead because InstallDefault needs its address before the definition.
WINSIM_EXPORT LRESULT DefWindowProcW(HWND h, UINT msg, WPARAM wp, LPARAM lp) noexcept;

namespace {

// The constructor registers both procedures while this module's static objects are initialised, so
// no export has to do it.
struct InstallDefault {
  InstallDefault() { winsim::set_default_proc(&default_proc, &DefWindowProcW); }
} install_default;

LRESULT default_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Handle handle = winsim::from_hwnd(h);
  switch (msg) {
    case win::WM_SYSCOMMAND:
      // The low four bits of a system command are reserved for the system, so they are masked off:
      // 0xF023 is handled as 0xF020, SC_MINIMIZE.
      switch (wp & 0xFFF0) {
        case win::SC_MINIMIZE: show_window(handle, win::SW_MINIMIZE); break;
        case win::SC_MAXIMIZE: show_window(handle, win::SW_MAXIMIZE); break;
        case win::SC_RESTORE: show_window(handle, win::SW_RESTORE); break;
        // Sent as a message rather than destroying the window here, so the application's procedure
        // can refuse. The window goes only if WM_CLOSE comes back to default_proc.
        case win::SC_CLOSE: winsim::send_message(handle, win::WM_CLOSE, 0, 0); break;
        default: break;
      }
      return 0;
    case win::WM_CLOSE: {
      Lock lock(state_mutex());
      winsim::destroy_window(handle);
      return 0;
    }
    case win::WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
      if (!pos) return 0;
      // Copied out so the lock is free before messages are sent. WM_SIZE therefore reports the
      // state from before the WM_MOVE handler ran.
      DWORD style;
      {
        Lock lock(state_mutex());
        Window* w = find_window(handle);
        if (!w) return 0;
        style = w->style;
      }
      // WM_MOVE first, then WM_SIZE; a minimised window has no client area.
      if (!(pos->flags & win::SWP_NOMOVE))
        winsim::send_message(handle, win::WM_MOVE, 0, win::make_lparam(pos->x, pos->y));
      // set_window_pos sets these flags for whatever stayed the same, so a pure move sends WM_MOVE
      // alone.
      if (!(pos->flags & win::SWP_NOSIZE)) {
        bool minimized = style & win::WS_MINIMIZE;
        // The WM_SIZE kinds are 1 for minimised, 2 for maximised and 0 for the rest. Minimised is
        // tested first and reports size 0, whatever cx and cy say.
        WPARAM kind = minimized ? 1 : (style & win::WS_MAXIMIZE) ? 2 : 0;
        winsim::send_message(handle, win::WM_SIZE, kind, minimized ? 0 : win::make_lparam(pos->cx, pos->cy));
      }
      return 0;
    }
    case win::WM_NCHITTEST:
      return win::HTCLIENT;
    default:
      // WM_WINDOWPOSCHANGING, WM_DROPFILES (the HDROP is left to the application) and the rest.
      return 0;
  }
}

// The indexes whose values are pointers or handles, which the 32-bit forms refuse.
bool pointer_index(int idx) {
  return idx == win::GWLP_WNDPROC || idx == win::GWLP_HINSTANCE || idx == win::GWLP_HWNDPARENT;
}

// Must be checked before read_long or the switch in set_long: their default branches mean user
// data, so an unchecked index would read or overwrite that.
bool known_index(int idx) {
  return pointer_index(idx) || idx == win::GWL_STYLE || idx == win::GWL_EXSTYLE || idx == win::GWLP_ID ||
         idx == win::GWLP_USERDATA;
}

// GetWindowLongPtrW after the argument checks; lock held. Styles come back zero-extended.
LONG_PTR read_long(const Window& w, int idx) {
  switch (idx) {
    case win::GWL_STYLE: return static_cast<LONG_PTR>(w.style);
    case win::GWL_EXSTYLE: return static_cast<LONG_PTR>(w.exstyle);
    case win::GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w.proc);
    case win::GWLP_HINSTANCE: return w.hinstance;
    case win::GWLP_HWNDPARENT:
      // The WS_CHILD style decides: a child reports its parent, any other window its owner, even
      // if it also has a parent.
      return winsim::value_of_handle((w.style & win::WS_CHILD) ? w.parent : w.owner);
    case win::GWLP_ID: return w.id;
    default: return w.userdata;
  }
}

LONG_PTR get_long(HWND h, int idx) {
  Lock lock(state_mutex());
  Window* w = window_arg(h);
  if (!w) return 0;
  if (!known_index(idx)) return fail<LONG_PTR>(win::ERROR_INVALID_INDEX);
  return read_long(*w, idx);
}

// SetWindowLongPtrW after the argument checks. Success leaves the last error as it was, so a
// previous value of 0 can be told from a failure only by clearing the error first.
LONG_PTR set_long(HWND h, int idx, LONG_PTR value) {
  Handle handle;
  STYLESTRUCT change{};
  {
    Lock lock(state_mutex());
    Window* w = window_arg(h);
    if (!w) return 0;
    if (!known_index(idx)) return fail<LONG_PTR>(win::ERROR_INVALID_INDEX);
    // A procedure address means something only in its own process, so only this index is refused
    // for another process's window.
    if (w->process_id != winsim::current_process_id() && idx == win::GWLP_WNDPROC)
      return fail<LONG_PTR>(win::ERROR_ACCESS_DENIED);
    // Read before the switch changes anything, since the old value is the result.
    LONG_PTR previous = read_long(*w, idx);
    switch (idx) {
      case win::GWL_STYLE: case win::GWL_EXSTYLE:
        // Only noted here and applied after the lock is released. The other cases return inside
        // the switch, so handle is set whenever change_style is reached.
        handle = w->handle;
        change = {static_cast<DWORD>(previous), static_cast<DWORD>(value)};
        break;
      case win::GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); return previous;
      case win::GWLP_HINSTANCE: w->hinstance = value; return previous;
      case win::GWLP_HWNDPARENT: {
        Handle owner = static_cast<Handle>(value);
        // Zero clears the owner; any other value must name an existing window.
        if (value && !find_window(owner)) return fail<LONG_PTR>(win::ERROR_INVALID_WINDOW_HANDLE);
        w->owner = static_cast<Handle>(value);
        return previous;
      }
      case win::GWLP_ID: w->id = value; return previous;
      default: w->userdata = value; return previous;
    }
  }
  return static_cast<LONG_PTR>(winsim::change_style(handle, idx, change.styleNew));
}

}  // namespace

WINSIM_EXPORT LONG_PTR GetWindowLongPtrW(HWND h, int idx) noexcept {
  return guarded<LONG_PTR>(0, [&] {
    enter("GetWindowLongPtrW", h, idx);
    return get_long(h, idx);
  });
}

WINSIM_EXPORT LONG_PTR SetWindowLongPtrW(HWND h, int idx, LONG_PTR v) noexcept {
  return guarded<LONG_PTR>(0, [&] {
    enter("SetWindowLongPtrW", h, idx, v);
    return set_long(h, idx, v);
  });
}

// The 32-bit forms cannot carry a pointer on x64: the pointer indexes fail as an invalid index.
WINSIM_EXPORT LONG GetWindowLongW(HWND h, int idx) noexcept {
  return guarded<LONG>(0, [&] {
    enter("GetWindowLongW", h, idx);
    // The window is looked up even though the index will fail, so a bad handle reports the invalid
    // window error rather than the invalid index.
    if (pointer_index(idx)) {
      Lock lock(state_mutex());
      return window_arg(h) ? fail<LONG>(win::ERROR_INVALID_INDEX) : LONG{0};
    }
    // Keeps the low 32 bits: user data 0x100000005 comes back as 5.
    return static_cast<LONG>(get_long(h, idx));
  });
}

WINSIM_EXPORT LONG SetWindowLongW(HWND h, int idx, LONG v) noexcept {
  return guarded<LONG>(0, [&] {
    enter("SetWindowLongW", h, idx, v);
    if (pointer_index(idx)) {
      Lock lock(state_mutex());
      return window_arg(h) ? fail<LONG>(win::ERROR_INVALID_INDEX) : LONG{0};
    }
    LONG_PTR value = v;
    // Styles are widened without the sign, so 0x80000000 (WS_POPUP) does not become
    // 0xFFFFFFFF80000000. An id or user data keeps its sign, and -1 stays -1.
    if (idx == win::GWL_STYLE || idx == win::GWL_EXSTYLE) value = static_cast<DWORD>(v);
    return static_cast<LONG>(set_long(h, idx, value));
  });
}

WINSIM_EXPORT LRESULT CallWindowProcW(WNDPROC prev, HWND h, UINT msg, WPARAM wp, LPARAM lp) noexcept {
  return guarded<LRESULT>(0, [&] {
    enter("CallWindowProcW", prev, h, msg, wp, lp);
    // Calls the given procedure directly on this thread, with no lock held and without checking
    // the window; a null procedure gives 0.
    return prev ? prev(h, msg, wp, lp) : LRESULT{0};
  });
}

WINSIM_EXPORT LRESULT DefWindowProcW(HWND h, UINT msg, WPARAM wp, LPARAM lp) noexcept {
  return guarded<LRESULT>(0, [&] {
    enter("DefWindowProcW", h, msg, wp, lp);
    return default_proc(h, msg, wp, lp);
  });
}
