// A fence's place inside its host: on top of its siblings, above the icon view or not, moved and
// sized in screen coordinates, and rounded at the window's DPI.
#include "paddock.h"

namespace paddock {

using zeviz::call_method;
using zeviz::guarded;
using zeviz::truth;

namespace {

// max(1, value)
py::object at_least_one(py::object value) {
  return zeviz::holds(value, N.one, Py_GT) ? value : N.one.object();
}

}  // namespace

// def raise_in_parent(self, hwnd):
//     if not hwnd: return False
//     try:
//         flags = self.SWP_NOMOVE | self.SWP_NOSIZE | self.SWP_NOACTIVATE
//         self._allow_zorder.add(hwnd)
//         try: return bool(self.user32.SetWindowPos(hwnd, self.HWND_TOP, 0, 0, 0, 0, flags))
//         finally: self._allow_zorder.discard(hwnd)
//     except Exception:
//         return False
py::object raise_in_parent(py::handle self, py::handle hwnd) {
  if (!truth(hwnd)) return zeviz::boolean(false);
  return guarded([&] {
    py::object flags =
        zeviz::bit_or(zeviz::bit_or(self.attr(N.SWP_NOMOVE), self.attr(N.SWP_NOSIZE)), self.attr(N.SWP_NOACTIVATE));
    call_method(self.attr(N._allow_zorder), N.add, hwnd);
    return zeviz::with_cleanup(
        [&] {
          return zeviz::boolean(truth(call_method(self.attr(N.user32), N.SetWindowPos,
              hwnd, self.attr(N.HWND_TOP), N.zero, N.zero, N.zero, N.zero, flags)));
        },
        [&] { call_method(self.attr(N._allow_zorder), N.discard, hwnd); });
  }, [] { return zeviz::boolean(false); });
}

// def needs_raise(self, hwnd):
//     if not hwnd: return False
//     try:
//         host = self._parented.get(hwnd)
//         if not host: return False
//         defview = self.user32.FindWindowExW(host, None, "SHELLDLL_DefView", None)
//         if not defview: return False
//         cur = self.user32.GetWindow(hwnd, self.GW_HWNDPREV)
//         for _ in range(256):
//             if not cur: return False
//             if cur == defview: return True
//             cur = self.user32.GetWindow(cur, self.GW_HWNDPREV)
//         return False
//     except Exception:
//         return False
py::object needs_raise(py::handle self, py::handle hwnd) {
  if (!truth(hwnd)) return zeviz::boolean(false);
  return guarded([&] {
    py::object host = call_method(self.attr(N._parented), N.get, hwnd);
    if (!truth(host)) return zeviz::boolean(false);
    py::object defview = icon_view_in(self, host);
    if (!truth(defview)) return zeviz::boolean(false);
    py::object cur = call_method(self.attr(N.user32), N.GetWindow, hwnd, self.attr(N.GW_HWNDPREV));
    for (py::handle _ : zeviz::RangeLoop(N.range, N.n256)) {
      (void)_;
      if (!truth(cur)) return zeviz::boolean(false);
      if (zeviz::equal(cur, defview)) return zeviz::boolean(true);
      cur = call_method(self.attr(N.user32), N.GetWindow, cur, self.attr(N.GW_HWNDPREV));
    }
    return zeviz::boolean(false);
  }, [] { return zeviz::boolean(false); });
}

// def move_resize(self, hwnd, x, y, w, h, wait=True):
//     if not hwnd: return False
//     try:
//         x, y = int(x), int(y)
//         host = self._parented.get(hwnd)
//         if host:
//             pt = wintypes.POINT(x, y)
//             if self.user32.ScreenToClient(host, ctypes.byref(pt)):
//                 x, y = pt.x, pt.y
//         flags = self.SWP_NOZORDER | self.SWP_NOACTIVATE | self.SWP_NOOWNERZORDER
//         if not wait: flags |= self.SWP_ASYNCWINDOWPOS
//         return bool(self.user32.SetWindowPos(hwnd, None, x, y, max(1, int(w)), max(1, int(h)), flags))
//     except Exception:
//         return False
py::object move_resize(py::handle self, py::handle hwnd, py::handle x_given, py::handle y_given,
                       py::handle w, py::handle h, py::handle wait) {
  if (!truth(hwnd)) return zeviz::boolean(false);
  return guarded([&] {
    py::object x = zeviz::integer(x_given), y = zeviz::integer(y_given);
    py::object host = call_method(self.attr(N._parented), N.get, hwnd);
    if (truth(host)) {
      py::object pt = call_method(M.global(N.wintypes), N.POINT, x, y);
      if (truth(call_method(self.attr(N.user32), N.ScreenToClient, host,
                            call_method(M.global(N.ctypes), N.byref, pt)))) {
        x = pt.attr(N.x);
        y = pt.attr(N.y);
      }
    }
    py::object flags = zeviz::bit_or(zeviz::bit_or(self.attr(N.SWP_NOZORDER), self.attr(N.SWP_NOACTIVATE)),
                                     self.attr(N.SWP_NOOWNERZORDER));
    if (!truth(wait)) flags = zeviz::in_place_or(flags, self.attr(N.SWP_ASYNCWINDOWPOS));
    return zeviz::boolean(truth(call_method(self.attr(N.user32), N.SetWindowPos,
        hwnd, py::none(), x, y, at_least_one(zeviz::integer(w)), at_least_one(zeviz::integer(h)), flags)));
  }, [] { return zeviz::boolean(false); });
}

// def set_corner_radius(self, hwnd, w, h, radius):
//     if not hwnd or w <= 0 or h <= 0: return False
//     try:
//         if radius and int(radius) > 0:
//             pr = round(int(radius) * self.get_dpi(hwnd) / 96.0)
//             rgn = self.gdi32.CreateRoundRectRgn(0, 0, int(w), int(h), 2 * pr, 2 * pr)
//             self.user32.SetWindowRgn(hwnd, rgn, True)
//         else:
//             self.user32.SetWindowRgn(hwnd, None, True)
//         return True
//     except Exception:
//         return False
py::object set_corner_radius(py::handle self, py::handle hwnd, py::handle w, py::handle h,
                             py::handle radius) {
  if (!truth(hwnd) || zeviz::holds(w, N.zero, Py_LE) || zeviz::holds(h, N.zero, Py_LE)) {
    return zeviz::boolean(false);
  }
  return guarded([&] {
    if (truth(radius) && zeviz::holds(zeviz::integer(radius), N.zero, Py_GT)) {
      py::object scaled = zeviz::multiply(zeviz::integer(radius), call_method(self, N.get_dpi, hwnd));
      py::object pr = zeviz::call(N.round, zeviz::divide(scaled, N.n96_0));
      py::object diameter = zeviz::multiply(N.two, pr);
      py::object rgn = call_method(self.attr(N.gdi32), N.CreateRoundRectRgn, N.zero, N.zero,
                                   zeviz::integer(w), zeviz::integer(h), diameter, diameter);
      call_method(self.attr(N.user32), N.SetWindowRgn, hwnd, rgn, zeviz::boolean(true));
    } else {
      call_method(self.attr(N.user32), N.SetWindowRgn, hwnd, py::none(), zeviz::boolean(true));
    }
    return zeviz::boolean(true);
  }, [] { return zeviz::boolean(false); });
}

}  // namespace paddock
