// The display monitors with their work areas and DPI, primary first, and the monitor of a point.
#include "yardstick.h"

namespace yardstick {

using zeviz::add;
using zeviz::call_method;
using zeviz::equal;
using zeviz::guarded;
using zeviz::quietly;
using zeviz::holds;
using zeviz::multiply;
using zeviz::subtract;
using zeviz::truth;

namespace {

// max(a, b, c): the first of the largest, as the builtin picks it.
py::object largest(py::handle a, py::handle b, py::handle c) {
  py::handle best = a;
  for (py::handle v : {b, c}) {
    if (holds(v, best, Py_GT)) best = v;
  }
  return py::reinterpret_borrow<py::object>(best);
}

// The entry of a monitor, its rectangles read from a RECT record.
py::dict monitor_entry(py::handle monitor, py::handle work, py::handle dpi, bool primary) {
  auto side = [](py::handle rect, const zeviz::Name& name) { return rect.attr(name); };
  py::dict m;
  m[N.x] = side(monitor, N.left);
  m[N.y] = side(monitor, N.top);
  m[N.w] = subtract(side(monitor, N.right), side(monitor, N.left));
  m[N.h] = subtract(side(monitor, N.bottom), side(monitor, N.top));
  m[N.wx] = side(work, N.left);
  m[N.wy] = side(work, N.top);
  m[N.ww] = subtract(side(work, N.right), side(work, N.left));
  m[N.wh] = subtract(side(work, N.bottom), side(work, N.top));
  m[N.dpi] = dpi;
  m[N.primary] = zeviz::boolean(primary);
  return m;
}

}  // namespace

// def monitors(self):
//     out = []
//     try:
//         dpi_fn = ctypes.windll.shcore["GetDpiForMonitor"]
//         dpi_fn.argtypes = [wintypes.HMONITOR, ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p]
//         dpi_fn.restype = ctypes.c_int
//     except Exception:
//         dpi_fn = None
//     @self.MONITORENUMPROC
//     def _cb(hmon, hdc, lprc, lparam): ...
//     try:
//         self.user32.EnumDisplayMonitors(None, None, _cb, 0)
//     except Exception:
//         pass
//     if not out:
//         w = self.user32.GetSystemMetrics(0) or 1920
//         h = self.user32.GetSystemMetrics(1) or 1080
//         out.append({"x": 0, "y": 0, "w": w, "h": h, "wx": 0, "wy": 0, "ww": w, "wh": h - 48,
//                     "dpi": 96, "primary": True})
//     out.sort(key=lambda m: (not m["primary"], m["x"], m["y"]))
//     return out
//
// The function is fetched by item so that this call's binding and declaration are its own.
py::object monitors(py::handle self) {
  py::object ctypes = M.global(N.ctypes);
  py::list out;
  py::object dpi_fn = guarded([&]() -> py::object {
    py::object fn = ctypes.attr(N.windll).attr(N.shcore)[N.GetDpiForMonitor];
    zeviz::declare(fn, ctypes.attr(N.c_int), {M.global(N.wintypes).attr(N.HMONITOR), ctypes.attr(N.c_int),
                                             ctypes.attr(N.c_void_p), ctypes.attr(N.c_void_p)});
    return fn;
  }, [] { return py::object(py::none()); });
  zeviz::Scope scope = M.make_scope(kMonitorsScope);
  scope.set(MonitorsScope::self, self);
  scope.set(MonitorsScope::out, out);
  scope.set(MonitorsScope::dpi_fn, dpi_fn);
  py::object _cb = call_method(self, N.MONITORENUMPROC, M.make_inner(kMonitorsCallback, scope));
  quietly([&] { call_method(self.attr(N.user32), N.EnumDisplayMonitors, py::none(), py::none(), _cb, N.zero); });
  if (PyList_GET_SIZE(out.ptr()) == 0) {
    py::object w = call_method(self.attr(N.user32), N.GetSystemMetrics, N.zero);
    if (!truth(w)) w = N.n1920.object();
    py::object h = call_method(self.attr(N.user32), N.GetSystemMetrics, N.one);
    if (!truth(h)) h = N.n1080.object();
    py::dict fallback;
    fallback[N.x] = N.zero;
    fallback[N.y] = N.zero;
    fallback[N.w] = w;
    fallback[N.h] = h;
    fallback[N.wx] = N.zero;
    fallback[N.wy] = N.zero;
    fallback[N.ww] = w;
    fallback[N.wh] = subtract(h, N.n48);
    fallback[N.dpi] = N.n96;
    fallback[N.primary] = zeviz::boolean(true);
    out.append(fallback);
  }
  call_method(out, N.sort, zeviz::keyword(N.key, M.make_inner(kMonitorsSortKey, scope)));
  return std::move(out);
}

//     def _cb(hmon, hdc, lprc, lparam):
//         try:
//             mi = self.MONITORINFO()
//             mi.cbSize = ctypes.sizeof(self.MONITORINFO)
//             if not self.user32.GetMonitorInfoW(hmon, ctypes.byref(mi)):
//                 return True
//             dpi = 96
//             if dpi_fn is not None:
//                 dx, dy = ctypes.c_uint(0), ctypes.c_uint(0)
//                 if dpi_fn(hmon, 0, ctypes.byref(dx), ctypes.byref(dy)) == 0 and dx.value:
//                     dpi = dx.value
//             out.append({"x": mi.rcMonitor.left, ..., "dpi": dpi,
//                         "primary": bool(mi.dwFlags & self.MONITORINFOF_PRIMARY)})
//         except Exception:
//             pass
//         return True
py::object monitors_cb(zeviz::Scope& scope, py::handle hmon, py::handle, py::handle, py::handle) {
  quietly([&] {
    py::handle self = scope.get(MonitorsScope::self);
    auto byref = [](py::handle record) { return call_method(M.global(N.ctypes), N.byref, record); };
    py::object mi = call_method(self, N.MONITORINFO);
    mi.attr(N.cbSize) = call_method(M.global(N.ctypes), N.sizeof_, self.attr(N.MONITORINFO));
    if (!truth(call_method(self.attr(N.user32), N.GetMonitorInfoW, hmon, byref(mi)))) return;
    py::object dpi = N.n96.object();
    py::handle dpi_fn = scope.get(MonitorsScope::dpi_fn);
    if (!dpi_fn.is_none()) {
      py::object dx = call_method(M.global(N.ctypes), N.c_uint, N.zero);
      py::object dy = call_method(M.global(N.ctypes), N.c_uint, N.zero);
      py::object status = zeviz::call(dpi_fn, hmon, N.zero, byref(dx), byref(dy));
      if (equal(status, N.zero) && truth(dx.attr(N.value))) dpi = dx.attr(N.value);
    }
    py::object flags = zeviz::bit_and(mi.attr(N.dwFlags), self.attr(N.MONITORINFOF_PRIMARY));
    call_method(scope.get(MonitorsScope::out), N.append,
                monitor_entry(mi.attr(N.rcMonitor), mi.attr(N.rcWork), dpi, truth(flags)));
  });
  return zeviz::boolean(true);
}

//     lambda m: (not m["primary"], m["x"], m["y"])
py::object monitors_sort_key(zeviz::Scope&, py::handle m) {
  py::object not_primary = zeviz::boolean(!truth(m[N.primary]));
  py::object x = m[N.x];
  py::object y = m[N.y];
  return tuple_of(not_primary, x, y);
}

// @staticmethod
// def monitor_for_point(monitors, x, y):
//     best = monitors[0]
//     best_d = None
//     for m in monitors:
//         if m["x"] <= x < m["x"] + m["w"] and m["y"] <= y < m["y"] + m["h"]:
//             return m
//         dx = max(m["x"] - x, 0, x - (m["x"] + m["w"]))
//         dy = max(m["y"] - y, 0, y - (m["y"] + m["h"]))
//         d = dx * dx + dy * dy
//         if best_d is None or d < best_d:
//             best, best_d = m, d
//     return best
py::object monitor_for_point(py::handle monitors, py::handle x, py::handle y) {
  py::object best = monitors[N.zero];
  py::object best_d = py::none();
  for (py::handle m : monitors) {
    // Each operand is read where the expression reads it, so a missing key raises at its place.
    if (holds(m[N.x], x, Py_LE) && holds(x, add(m[N.x], m[N.w]), Py_LT) && holds(m[N.y], y, Py_LE) &&
        holds(y, add(m[N.y], m[N.h]), Py_LT)) {
      return py::reinterpret_borrow<py::object>(m);
    }
    py::object dx = largest(subtract(m[N.x], x), N.zero, subtract(x, add(m[N.x], m[N.w])));
    py::object dy = largest(subtract(m[N.y], y), N.zero, subtract(y, add(m[N.y], m[N.h])));
    py::object d = add(multiply(dx, dx), multiply(dy, dy));
    if (best_d.is_none() || holds(d, best_d, Py_LT)) {
      best = py::reinterpret_borrow<py::object>(m);
      best_d = d;
    }
  }
  return best;
}

}  // namespace yardstick
