// The desktop's icon grid: the system DPI, the live folder view's icon size and spacing through
// the shell's COM objects, the icon size stored in the registry, the label font, and the metrics
// that combine them.
#include "generator.h"
#include "imports.h"
#include "win/com_init.h"
#include "yardstick.h"

namespace yardstick {

using zeviz::add;
using zeviz::call_method;
using zeviz::divide;
using zeviz::equal;
using zeviz::guarded;
using zeviz::holds;
using zeviz::multiply;
using zeviz::truth;

namespace {

// The builtins max(a, b) and min(a, b): the first argument unless the second is strictly beyond it.
py::object larger(py::handle a, py::handle b) {
  return py::reinterpret_borrow<py::object>(holds(b, a, Py_GT) ? b : a);
}
py::object smaller(py::handle a, py::handle b) {
  return py::reinterpret_borrow<py::object>(holds(b, a, Py_LT) ? b : a);
}

// ctypes.c_void_p(), one round of the holders' generator
bool null_holder_step(const zeviz::Scope&, py::handle, py::object& out) {
  out = call_method(M.global(N.ctypes), N.c_void_p);
  return true;
}

py::object default_font() { return N.default_font.object(); }

}  // namespace

// def system_dpi(self):
//     try:
//         d = int(self.user32.GetDpiForSystem())
//         return d if d else 96
//     except Exception:
//         return 96
py::object system_dpi(py::handle self) {
  return guarded([&]() -> py::object {
    py::object d = zeviz::integer(call_method(self.attr(N.user32), N.GetDpiForSystem));
    return truth(d) ? d : N.n96.object();
  }, [] { return N.n96.object(); });
}

// def _folder_view_metrics(self):
//     self._com_init()
//     ole32 = ctypes.windll.ole32
//     sw, disp, sp, sb, sv, fv = (ctypes.c_void_p() for _ in range(6))
//     try:
//         if ole32.CoCreateInstance(ctypes.byref(self.CLSID_ShellWindows), None, 4,
//                                   ctypes.byref(self.IID_IShellWindows), ctypes.byref(sw)) != 0:
//             return None
//         loc = self.VARIANT(); loc.vt = 3
//         empty = self.VARIANT()
//         hwnd = ctypes.c_int(0)
//         P, I = ctypes.c_void_p, ctypes.c_int
//         if self._vcall(sw, 15, (P, P, I, P, I, P), ctypes.byref(loc), ctypes.byref(empty), 8,
//                        ctypes.byref(hwnd), 1, ctypes.byref(disp)) != 0 or not disp:
//             return None
//         if self._vcall(disp, 0, (P, P), ctypes.byref(self.IID_IServiceProvider), ctypes.byref(sp)) != 0:
//             return None
//         if self._vcall(sp, 3, (P, P, P), ctypes.byref(self.SID_STopLevelBrowser),
//                        ctypes.byref(self.IID_IShellBrowser), ctypes.byref(sb)) != 0:
//             return None
//         if self._vcall(sb, 15, (P,), ctypes.byref(sv)) != 0:
//             return None
//         if self._vcall(sv, 0, (P, P), ctypes.byref(self.IID_IFolderView2), ctypes.byref(fv)) != 0:
//             return None
//         mode = ctypes.c_int(0); size = ctypes.c_int(0)
//         if self._vcall(fv, 36, (P, P), ctypes.byref(mode), ctypes.byref(size)) != 0:
//             return None
//         pt = wintypes.POINT()
//         if self._vcall(fv, 12, (P,), ctypes.byref(pt)) != 0:
//             pt = wintypes.POINT(0, 0)
//         return (int(size.value), int(pt.x), int(pt.y))
//     except Exception:
//         return None
//     finally:
//         self._release(fv, sv, sb, sp, disp, sw)
//
// Every pointer argument is passed as an address under c_void_p: the records are the instance's
// own types, and naming them through POINTER() would keep one pointer type per instance in
// ctypes' cache for good.
py::object folder_view_metrics(py::handle self) {
  call_method(self, N._com_init);
  py::object ole32 = M.global(N.ctypes).attr(N.windll).attr(N.ole32);
  std::array<py::object, 6> holders =
      zeviz::unpack<6>(zeviz::call(M.make_inner(kFolderViewMetricsGenexpr), zeviz::call(N.range, N.n6)));
  py::object &sw = holders[0], &disp = holders[1], &sp = holders[2], &sb = holders[3], &sv = holders[4],
             &fv = holders[5];
  return zeviz::with_cleanup(
      [&]() -> py::object {
        return guarded([&]() -> py::object {
          auto byref = [&](py::handle record) { return call_method(M.global(N.ctypes), N.byref, record); };
          auto failed = [](py::handle status) { return zeviz::not_equal(status, N.zero); };
          py::object hr = call_method(ole32, N.CoCreateInstance, byref(self.attr(N.CLSID_ShellWindows)), py::none(),
                                      N.four, byref(self.attr(N.IID_IShellWindows)), byref(sw));
          if (failed(hr)) return py::none();
          py::object loc = call_method(self, N.VARIANT);
          loc.attr(N.vt) = N.three;
          py::object empty = call_method(self, N.VARIANT);
          py::object hwnd = call_method(M.global(N.ctypes), N.c_int, N.zero);
          py::object P = M.global(N.ctypes).attr(N.c_void_p), I = M.global(N.ctypes).attr(N.c_int);
          if (failed(call_method(self, N._vcall, sw, N.n15, tuple_of(P, P, I, P, I, P), byref(loc), byref(empty),
                                 N.eight, byref(hwnd), N.one, byref(disp))) ||
              !truth(disp)) {
            return py::none();
          }
          if (failed(call_method(self, N._vcall, disp, N.zero, tuple_of(P, P),
                                 byref(self.attr(N.IID_IServiceProvider)), byref(sp)))) {
            return py::none();
          }
          if (failed(call_method(self, N._vcall, sp, N.three, tuple_of(P, P, P),
                                 byref(self.attr(N.SID_STopLevelBrowser)), byref(self.attr(N.IID_IShellBrowser)),
                                 byref(sb)))) {
            return py::none();
          }
          if (failed(call_method(self, N._vcall, sb, N.n15, tuple_of(P), byref(sv)))) return py::none();
          if (failed(call_method(self, N._vcall, sv, N.zero, tuple_of(P, P), byref(self.attr(N.IID_IFolderView2)),
                                 byref(fv)))) {
            return py::none();
          }
          py::object mode = call_method(M.global(N.ctypes), N.c_int, N.zero);
          py::object size = call_method(M.global(N.ctypes), N.c_int, N.zero);
          if (failed(call_method(self, N._vcall, fv, N.n36, tuple_of(P, P), byref(mode), byref(size)))) {
            return py::none();
          }
          py::object pt = call_method(M.global(N.wintypes), N.POINT);
          if (failed(call_method(self, N._vcall, fv, N.n12, tuple_of(P), byref(pt)))) {
            pt = call_method(M.global(N.wintypes), N.POINT, N.zero, N.zero);
          }
          py::object icon_size = zeviz::integer(size.attr(N.value));
          py::object x = zeviz::integer(pt.attr(N.x));
          py::object y = zeviz::integer(pt.attr(N.y));
          return tuple_of(icon_size, x, y);
        }, [] { return py::object(py::none()); });
      },
      [&] { call_method(self, N._release, fv, sv, sb, sp, disp, sw); });
}

// (ctypes.c_void_p() for _ in <source>), made with the source's iterator as the interpreter does.
py::object folder_view_metrics_genexpr(py::handle source) {
  return zeviz::make_generator(M, "genexpr", source, &null_holder_step);
}

// def _registry_icon_size(self):
//     try:
//         import winreg
//         key = winreg.OpenKey(winreg.HKEY_CURRENT_USER,
//                              "Software\\Microsoft\\Windows\\Shell\\Bags\\1\\Desktop", 0, winreg.KEY_READ)
//         try:
//             value, _ = winreg.QueryValueEx(key, "IconSize")
//             return int(value)
//         finally:
//             winreg.CloseKey(key)
//     except Exception:
//         return self.DEFAULT_ICON
//
// int() takes a number unchanged and a text or byte string holding a decimal integer, blanks
// around it allowed; anything else raises and gives the default.
py::object registry_icon_size(py::handle self) {
  return guarded([&]() -> py::object {
    py::object winreg = zeviz::import_module(M, N.winreg);
    py::object key = call_method(winreg, N.OpenKey, winreg.attr(N.HKEY_CURRENT_USER), N.icon_size_key, N.zero,
                                 winreg.attr(N.KEY_READ));
    return zeviz::with_cleanup(
        [&]() -> py::object {
          auto [value, _] = zeviz::unpack<2>(call_method(winreg, N.QueryValueEx, key, N.IconSize));
          return zeviz::integer(value);
        },
        [&] { call_method(winreg, N.CloseKey, key); });
  }, [&] { return py::object(self.attr(N.DEFAULT_ICON)); });
}

// def label_font(self):
//     try:
//         lf = self.LOGFONTW()
//         fn = getattr(self.user32, "SystemParametersInfoForDpi", None)
//         if fn is None or not fn(self.SPI_GETICONTITLELOGFONT, ctypes.sizeof(self.LOGFONTW),
//                                 ctypes.byref(lf), 0, 96):
//             return ("Segoe UI", 12, 400)
//         px = abs(int(lf.lfHeight)) or 12
//         return (lf.lfFaceName or "Segoe UI", max(9, min(28, px)), int(lf.lfWeight) or 400)
//     except Exception:
//         return ("Segoe UI", 12, 400)
//
// The record's size is passed as ctypes computes it: 92 with the platform's two-byte characters.
py::object label_font(py::handle self) {
  return guarded([&]() -> py::object {
    py::object lf = call_method(self, N.LOGFONTW);
    py::object fn = zeviz::getattr(self.attr(N.user32), N.SystemParametersInfoForDpi, py::none());
    if (fn.is_none()) return default_font();
    if (!truth(zeviz::call(fn, self.attr(N.SPI_GETICONTITLELOGFONT),
                           call_method(M.global(N.ctypes), N.sizeof_, self.attr(N.LOGFONTW)),
                           call_method(M.global(N.ctypes), N.byref, lf), N.zero, N.n96))) {
      return default_font();
    }
    py::object px = zeviz::either(zeviz::call(N.abs, zeviz::integer(lf.attr(N.lfHeight))), N.n12);
    py::object face = zeviz::either(lf.attr(N.lfFaceName), N.Segoe_UI);
    py::object size = larger(N.n9, smaller(N.n28, px));
    return tuple_of(face, size, zeviz::either(zeviz::integer(lf.attr(N.lfWeight)), N.n400));
  }, [] { return default_font(); });
}

// def icon_metrics(self):
//     family, font_px, weight = self.label_font()
//     got = self._folder_view_metrics()
//     scale = self.system_dpi() / 96.0
//     if got is not None and got[0] > 0:
//         size = got[0]
//         cell_w = got[1] / scale if got[1] > 0 else 0
//         cell_h = got[2] / scale if got[2] > 0 else 0
//         live = True
//     else:
//         size = self._registry_icon_size()
//         cell_w = cell_h = 0
//         live = False
//     size = max(16, min(256, int(size)))
//     min_w = size + 22
//     min_h = size + font_px * 2 + 18
//     if cell_w < min_w or cell_w > size * 4 + 120:
//         cell_w = max(min_w, size * 1.55 + 26.0)
//     if cell_h < min_h or cell_h > size * 4 + 120:
//         cell_h = max(min_h, size + font_px * 2.6 + 20)
//     return {"size": size, "cell_w": round(cell_w), "cell_h": round(cell_h), "font_px": font_px,
//             "font_family": family, "font_weight": weight, "live": live}
py::object icon_metrics(py::handle self) {
  auto [family, font_px, weight] = zeviz::unpack<3>(call_method(self, N.label_font));
  py::object got = call_method(self, N._folder_view_metrics);
  py::object scale = divide(call_method(self, N.system_dpi), N.f96);
  py::object size, cell_w, cell_h;
  bool live;
  if (!got.is_none() && holds(got[N.zero], N.zero, Py_GT)) {
    size = got[N.zero];
    cell_w = holds(got[N.one], N.zero, Py_GT) ? divide(got[N.one], scale) : N.zero.object();
    cell_h = holds(got[N.two], N.zero, Py_GT) ? divide(got[N.two], scale) : N.zero.object();
    live = true;
  } else {
    size = call_method(self, N._registry_icon_size);
    cell_w = N.zero.object();
    cell_h = N.zero.object();
    live = false;
  }
  size = larger(N.n16, smaller(N.n256, zeviz::integer(size)));
  py::object min_w = add(size, N.n22);
  py::object min_h = add(add(size, multiply(font_px, N.two)), N.n18);
  py::object widest = add(multiply(size, N.four), N.n120);
  if (holds(cell_w, min_w, Py_LT) || holds(cell_w, widest, Py_GT)) {
    cell_w = larger(min_w, add(multiply(size, N.f1_55), N.f26));
  }
  if (holds(cell_h, min_h, Py_LT) || holds(cell_h, widest, Py_GT)) {
    cell_h = larger(min_h, add(add(size, multiply(font_px, N.f2_6)), N.n20));
  }
  py::dict result;
  result[N.size] = size;
  result[N.cell_w] = zeviz::call(N.round, cell_w);
  result[N.cell_h] = zeviz::call(N.round, cell_h);
  result[N.font_px] = font_px;
  result[N.font_family] = family;
  result[N.font_weight] = weight;
  result[N.live] = zeviz::boolean(live);
  return std::move(result);
}

}  // namespace yardstick
