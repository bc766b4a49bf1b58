// Window queries, showing and hiding, and the extended style of a fence on the desktop.
#include "paddock.h"

namespace paddock {

using zeviz::call_method;
using zeviz::guarded;
using zeviz::truth;

namespace {

// is_window, is_visible and is_minimized:
//     try:
//         if not hwnd: return False
//         return bool(self.user32.<query>(hwnd))
//     except Exception:
//         return False
py::object window_test(py::handle self, py::handle hwnd, const zeviz::Name& query) {
  return guarded([&] {
    if (!truth(hwnd)) return zeviz::boolean(false);
    return zeviz::boolean(truth(call_method(self.attr(N.user32), query, hwnd)));
  }, [] { return zeviz::boolean(false); });
}

// show_no_activate and restore_no_activate: the window may change its z-order exactly while the
// system shows it.
//     if not hwnd: return False
//     try:
//         self._allow_zorder.add(hwnd)
//         try: return bool(self.user32.ShowWindow(hwnd, self.<command>))
//         finally: self._allow_zorder.discard(hwnd)
//     except Exception:
//         return False
py::object show_letting_zorder_change(py::handle self, py::handle hwnd, const zeviz::Name& command) {
  if (!truth(hwnd)) return zeviz::boolean(false);
  return guarded([&] {
    call_method(self.attr(N._allow_zorder), N.add, hwnd);
    return zeviz::with_cleanup(
        [&] {
          return zeviz::boolean(
              truth(call_method(self.attr(N.user32), N.ShowWindow, hwnd, self.attr(command))));
        },
        [&] { call_method(self.attr(N._allow_zorder), N.discard, hwnd); });
  }, [] { return zeviz::boolean(false); });
}

}  // namespace

// def find_hwnd(self, title):
//     try: return self.user32.FindWindowW(None, title) or 0
//     except Exception: return 0
py::object find_hwnd(py::handle self, py::handle title) {
  return guarded([&] {
    py::object found = call_method(self.attr(N.user32), N.FindWindowW, py::none(), title);
    return truth(found) ? found : N.zero.object();
  }, [] { return N.zero.object(); });
}

py::object is_window(py::handle self, py::handle hwnd) { return window_test(self, hwnd, N.IsWindow); }

py::object is_visible(py::handle self, py::handle hwnd) {
  return window_test(self, hwnd, N.IsWindowVisible);
}

// def get_parent(self, hwnd):
//     try: return self.user32.GetAncestor(hwnd, self.GA_PARENT) or 0
//     except Exception: return 0
py::object get_parent(py::handle self, py::handle hwnd) {
  return guarded([&] {
    py::object parent = call_method(self.attr(N.user32), N.GetAncestor, hwnd, self.attr(N.GA_PARENT));
    return truth(parent) ? parent : N.zero.object();
  }, [] { return N.zero.object(); });
}

// def get_rect(self, hwnd):
//     if not hwnd: return None
//     try:
//         r = wintypes.RECT()
//         if not self.user32.GetWindowRect(hwnd, ctypes.byref(r)): return None
//         return (r.left, r.top, r.right - r.left, r.bottom - r.top)
//     except Exception:
//         return None
py::object get_rect(py::handle self, py::handle hwnd) {
  if (!truth(hwnd)) return py::none();
  return guarded([&]() -> py::object {
    py::object r = call_method(M.global(N.wintypes), N.RECT);
    if (!truth(call_method(self.attr(N.user32), N.GetWindowRect, hwnd,
                           call_method(M.global(N.ctypes), N.byref, r)))) {
      return py::none();
    }
    py::object left = r.attr(N.left), top = r.attr(N.top);
    py::object right = r.attr(N.right), bottom = r.attr(N.bottom);
    return zeviz::tuple_of(left, top, zeviz::subtract(right, left), zeviz::subtract(bottom, top));
  }, [] { return py::none(); });
}

// def get_cursor_pos(self):
//     try:
//         pt = wintypes.POINT()
//         if not self.user32.GetCursorPos(ctypes.byref(pt)): return None
//         return (pt.x, pt.y)
//     except Exception:
//         return None
py::object get_cursor_pos(py::handle self) {
  return guarded([&]() -> py::object {
    py::object pt = call_method(M.global(N.wintypes), N.POINT);
    if (!truth(call_method(self.attr(N.user32), N.GetCursorPos,
                           call_method(M.global(N.ctypes), N.byref, pt)))) {
      return py::none();
    }
    return zeviz::tuple_of(pt.attr(N.x), pt.attr(N.y));
  }, [] { return py::none(); });
}

// def get_dpi(self, hwnd):
//     try:
//         if self._get_dpi is not None and hwnd:
//             d = self._get_dpi(hwnd)
//             if d: return int(d)
//     except Exception:
//         pass
//     return 96
py::object get_dpi(py::handle self, py::handle hwnd) {
  return guarded([&] {
    if (!self.attr(N._get_dpi).is_none() && truth(hwnd)) {
      py::object d = call_method(self, N._get_dpi, hwnd);
      if (truth(d)) return zeviz::integer(d);
    }
    return N.n96.object();
  }, [] { return N.n96.object(); });
}

py::object is_minimized(py::handle self, py::handle hwnd) { return window_test(self, hwnd, N.IsIconic); }

// def set_desktop_exstyle(self, hwnd):
//     if not hwnd: return False
//     try:
//         ex = self._get_long(hwnd, self.GWL_EXSTYLE)
//         ex |= self.WS_EX_NOACTIVATE | self.WS_EX_TOOLWINDOW
//         ex &= ~self.WS_EX_APPWINDOW
//         self._set_long(hwnd, self.GWL_EXSTYLE, self.LONG_PTR(ex))
//         return True
//     except Exception:
//         return False
py::object set_desktop_exstyle(py::handle self, py::handle hwnd) {
  if (!truth(hwnd)) return zeviz::boolean(false);
  return guarded([&] {
    py::object ex = call_method(self, N._get_long, hwnd, self.attr(N.GWL_EXSTYLE));
    ex = zeviz::in_place_or(ex, zeviz::bit_or(self.attr(N.WS_EX_NOACTIVATE), self.attr(N.WS_EX_TOOLWINDOW)));
    ex = zeviz::in_place_and(ex, zeviz::invert(self.attr(N.WS_EX_APPWINDOW)));
    call_method(self, N._set_long, hwnd, self.attr(N.GWL_EXSTYLE), call_method(self, N.LONG_PTR, ex));
    return zeviz::boolean(true);
  }, [] { return zeviz::boolean(false); });
}

py::object show_no_activate(py::handle self, py::handle hwnd) {
  return show_letting_zorder_change(self, hwnd, N.SW_SHOWNA);
}

// def hide(self, hwnd):
//     if not hwnd: return False
//     try: return bool(self.user32.ShowWindow(hwnd, self.SW_HIDE))
//     except Exception: return False
py::object hide(py::handle self, py::handle hwnd) {
  if (!truth(hwnd)) return zeviz::boolean(false);
  return guarded([&] {
    return zeviz::boolean(truth(call_method(self.attr(N.user32), N.ShowWindow, hwnd, self.attr(N.SW_HIDE))));
  }, [] { return zeviz::boolean(false); });
}

py::object restore_no_activate(py::handle self, py::handle hwnd) {
  return show_letting_zorder_change(self, hwnd, N.SW_SHOWNOACTIVATE);
}

}  // namespace paddock
