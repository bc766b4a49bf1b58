// The shell's icons for an item: the jumbo image list through its IImageList interface table,
// and the large icon that SHGetFileInfoW hands out.
#include "glyphsmith.h"

namespace glyphsmith {

using zeviz::call_method;
using zeviz::not_equal;
using zeviz::truth;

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
        py::object shfi = call_method(self, N.SHFILEINFOW);
        py::object shell32 = self.attr(N.shell32);
        py::object attributes = self.attr(N.FILE_ATTRIBUTE_NORMAL);
        py::object record = call_method(M.global(N.ctypes), N.byref, shfi);
        py::object record_size = call_method(M.global(N.ctypes), N.sizeof_, shfi);
        py::object res = call_method(shell32, N.SHGetFileInfoW, path, attributes, record, record_size,
                                     self.attr(N.SHGFI_SYSICONINDEX));
        if (!truth(res)) return py::none();
        py::object piml = call_method(M.global(N.ctypes), N.c_void_p);
        shell32 = self.attr(N.shell32);
        py::object list_size = self.attr(N.SHIL_JUMBO);
        py::object iid = call_method(M.global(N.ctypes), N.byref, self.attr(N.IID_IImageList));
        py::object hr =
            call_method(shell32, N.SHGetImageList, list_size, iid, call_method(M.global(N.ctypes), N.byref, piml));
        if (not_equal(hr, N.zero) || !truth(piml)) return py::none();
        py::object vtbl;  // unset when reading the table failed: the release then fails as well
        // Locals of the try block, held as the method's frame holds them: past the release.
        py::object GetIcon, hicon, Release;
        return zeviz::with_cleanup(
            [&]() -> py::object {
              py::object entry_type = call_method(M.global(N.ctypes), N.POINTER, M.global(N.ctypes).attr(N.c_void_p));
              py::object table_type = call_method(M.global(N.ctypes), N.POINTER, entry_type);
              vtbl = call_method(M.global(N.ctypes), N.cast, piml, table_type).attr(N.contents);
              py::object icon_pointer = call_method(M.global(N.ctypes), N.POINTER, M.global(N.wintypes).attr(N.HICON));
              py::object prototype =
                  call_method(M.global(N.ctypes), N.WINFUNCTYPE, M.global(N.ctypes).attr(N.c_int),
                              M.global(N.ctypes).attr(N.c_void_p), M.global(N.ctypes).attr(N.c_int),
                              M.global(N.ctypes).attr(N.c_uint), icon_pointer);
              GetIcon = zeviz::call(prototype, vtbl[N.n10.object()]);
              hicon = call_method(M.global(N.wintypes), N.HICON);
              py::object index = shfi.attr(N.iIcon);
              py::object style = self.attr(N.ILD_TRANSPARENT);
              hr = zeviz::call(GetIcon, piml, index, style, call_method(M.global(N.ctypes), N.byref, hicon));
              if (not_equal(hr, N.zero) || !truth(hicon)) return py::none();
              return zeviz::with_cleanup(
                  [&]() -> py::object { return call_method(self, N._hicon_to_image, hicon); },
                  [&] { zeviz::quietly([&] { call_method(self.attr(N.user32), N.DestroyIcon, hicon); }); });
            },
            [&] {
              zeviz::quietly([&] {
                if (!vtbl) {
                  PyErr_SetString(PyExc_NameError, "free variable 'vtbl' referenced before assignment");
                  throw py::error_already_set();
                }
                py::object prototype = call_method(M.global(N.ctypes), N.WINFUNCTYPE,
                                                   M.global(N.wintypes).attr(N.ULONG),
                                                   M.global(N.ctypes).attr(N.c_void_p));
                Release = zeviz::call(prototype, vtbl[N.two.object()]);
                zeviz::call(Release, piml);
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
  py::object shfi = call_method(self, N.SHFILEINFOW);
  py::object shell32 = self.attr(N.shell32);
  py::object attributes = self.attr(N.FILE_ATTRIBUTE_NORMAL);
  py::object record = call_method(M.global(N.ctypes), N.byref, shfi);
  py::object record_size = call_method(M.global(N.ctypes), N.sizeof_, shfi);
  py::object flags = zeviz::bit_or(self.attr(N.SHGFI_ICON), self.attr(N.SHGFI_LARGEICON));
  py::object res = call_method(shell32, N.SHGetFileInfoW, path, attributes, record, record_size, flags);
  if (!truth(res) || !truth(shfi.attr(N.hIcon))) return py::none();
  return zeviz::with_cleanup(
      [&]() -> py::object { return call_method(self, N._hicon_to_image, shfi.attr(N.hIcon)); },
      [&] { zeviz::quietly([&] { call_method(self.attr(N.user32), N.DestroyIcon, shfi.attr(N.hIcon)); }); });
}

}  // namespace glyphsmith
