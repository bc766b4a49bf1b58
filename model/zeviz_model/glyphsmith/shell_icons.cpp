// The shell's icons for an item: the jumbo image list through its IImageList interface table,
// and the large icon that SHGetFileInfoW hands out.
#include "glyphsmith.h"

namespace glyphsmith {

using zeviz::truth;

namespace {

bool is_zero(py::handle value) { return truth(owned(PyObject_RichCompare(value.ptr(), N.zero.ptr(), Py_EQ))); }

}  // namespace

// def _extract_jumbo(self, path):
//     try:
//         shfi = self.SHFILEINFOW()
//         res = self.shell32.SHGetFileInfoW(path, self.FILE_ATTRIBUTE_NORMAL, ctypes.byref(shfi),
//                                           ctypes.sizeof(shfi), self.SHGFI_SYSICONINDEX)
//         if not res:
//             return None
//         piml = ctypes.c_void_p()
//         hr = self.shell32.SHGetImageList(self.SHIL_JUMBO, ctypes.byref(self.IID_IImageList),
//                                          ctypes.byref(piml))
//         if hr != 0 or not piml:
//             return None
//         try:
//             vtbl = ctypes.cast(piml, ctypes.POINTER(ctypes.POINTER(ctypes.c_void_p))).contents
//             GetIcon = ctypes.WINFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_int, ctypes.c_uint,
//                                          ctypes.POINTER(wintypes.HICON))(vtbl[10])
//             hicon = wintypes.HICON()
//             hr = GetIcon(piml, shfi.iIcon, self.ILD_TRANSPARENT, ctypes.byref(hicon))
//             if hr != 0 or not hicon:
//                 return None
//             try:
//                 return self._hicon_to_image(hicon)
//             finally:
//                 try: self.user32.DestroyIcon(hicon)
//                 except Exception: pass
//         finally:
//             try:
//                 Release = ctypes.WINFUNCTYPE(wintypes.ULONG, ctypes.c_void_p)(vtbl[2])
//                 Release(piml)
//             except Exception:
//                 pass
//     except Exception:
//         return None
py::object extract_jumbo(py::handle self, py::handle path) {
  return zeviz::guarded(
      [&]() -> py::object {
        py::object ctypes = M.global(N.ctypes);
        py::object wintypes = M.global(N.wintypes);
        py::object byref = ctypes.attr(N.byref);
        py::object shfi = self.attr(N.SHFILEINFOW)();
        py::object res = self.attr(N.shell32).attr(N.SHGetFileInfoW)(
            path, self.attr(N.FILE_ATTRIBUTE_NORMAL), byref(shfi), ctypes.attr(N.sizeof_)(shfi),
            self.attr(N.SHGFI_SYSICONINDEX));
        if (!truth(res)) return py::none();
        py::object piml = ctypes.attr(N.c_void_p)();
        py::object hr = self.attr(N.shell32).attr(N.SHGetImageList)(self.attr(N.SHIL_JUMBO),
                                                                   byref(self.attr(N.IID_IImageList)), byref(piml));
        if (!is_zero(hr) || !truth(piml)) return py::none();
        py::object vtbl;  // unset when reading the table failed: the release then fails as well
        return zeviz::with_cleanup(
            [&]() -> py::object {
              py::object pointer = ctypes.attr(N.POINTER);
              py::object table_type = pointer(pointer(ctypes.attr(N.c_void_p)));
              vtbl = ctypes.attr(N.cast)(piml, table_type).attr(N.contents);
              py::object prototype = ctypes.attr(N.WINFUNCTYPE)(ctypes.attr(N.c_int), ctypes.attr(N.c_void_p),
                                                                ctypes.attr(N.c_int), ctypes.attr(N.c_uint),
                                                                pointer(wintypes.attr(N.HICON)));
              py::object GetIcon = prototype(vtbl[N.n10.object()]);
              py::object hicon = wintypes.attr(N.HICON)();
              py::object status = GetIcon(piml, shfi.attr(N.iIcon), self.attr(N.ILD_TRANSPARENT), byref(hicon));
              if (!is_zero(status) || !truth(hicon)) return py::none();
              return zeviz::with_cleanup([&]() -> py::object { return self.attr(N._hicon_to_image)(hicon); },
                                         [&] { zeviz::quietly([&] { self.attr(N.user32).attr(N.DestroyIcon)(hicon); }); });
            },
            [&] {
              zeviz::quietly([&] {
                if (!vtbl) {
                  PyErr_SetString(PyExc_NameError, "free variable 'vtbl' referenced before assignment");
                  throw py::error_already_set();
                }
                py::object prototype = ctypes.attr(N.WINFUNCTYPE)(wintypes.attr(N.ULONG), ctypes.attr(N.c_void_p));
                py::object Release = prototype(vtbl[N.two.object()]);
                Release(piml);
              });
            });
      },
      [] { return py::object(py::none()); });
}

// def _extract_shgfi_large(self, path):
//     shfi = self.SHFILEINFOW()
//     res = self.shell32.SHGetFileInfoW(path, self.FILE_ATTRIBUTE_NORMAL, ctypes.byref(shfi),
//                                       ctypes.sizeof(shfi), self.SHGFI_ICON | self.SHGFI_LARGEICON)
//     if not res or not shfi.hIcon:
//         return None
//     try:
//         return self._hicon_to_image(shfi.hIcon)
//     finally:
//         try: self.user32.DestroyIcon(shfi.hIcon)
//         except Exception: pass
py::object extract_shgfi_large(py::handle self, py::handle path) {
  py::object ctypes = M.global(N.ctypes);
  py::object shfi = self.attr(N.SHFILEINFOW)();
  py::object flags = owned(PyNumber_Or(self.attr(N.SHGFI_ICON).ptr(), self.attr(N.SHGFI_LARGEICON).ptr()));
  py::object res = self.attr(N.shell32).attr(N.SHGetFileInfoW)(path, self.attr(N.FILE_ATTRIBUTE_NORMAL),
                                                               ctypes.attr(N.byref)(shfi),
                                                               ctypes.attr(N.sizeof_)(shfi), flags);
  if (!truth(res) || !truth(shfi.attr(N.hIcon))) return py::none();
  return zeviz::with_cleanup(
      [&]() -> py::object { return self.attr(N._hicon_to_image)(shfi.attr(N.hIcon)); },
      [&] { zeviz::quietly([&] { self.attr(N.user32).attr(N.DestroyIcon)(shfi.attr(N.hIcon)); }); });
}

}  // namespace glyphsmith
