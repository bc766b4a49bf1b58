// Internet shortcuts that name their icon, and icon files: Pillow for ".ico", else the icon
// resource that ExtractIconExW hands out.
#include "glyphsmith.h"

namespace glyphsmith {

using zeviz::call_method;
using zeviz::truth;

namespace {

bool starts(py::handle text, py::handle prefix) { return truth(call_method(text, N.startswith, prefix)); }

// s.split("=", 1)[1].strip()
py::object value_of(py::handle s) {
  return call_method(call_method(s, N.split, N.equals, N.one)[N.one.object()], N.strip);
}

}  // namespace

// def _extract_url_icon(self, path):
//     icon_file = None
//     idx = 0
//     try:
//         with open(path, "r", encoding="utf-8", errors="replace") as f:
//             for line in f:
//                 s = line.strip()
//                 low = s.lower()
//                 if low.startswith("iconfile="):
//                     icon_file = s.split("=", 1)[1].strip()
//                 elif low.startswith("iconindex="):
//                     try:
//                         idx = int(s.split("=", 1)[1].strip())
//                     except Exception:
//                         idx = 0
//     except Exception:
//         return None
//     if not icon_file:
//         return None
//     icon_file = os.path.expandvars(icon_file)
//     if not os.path.isfile(icon_file):
//         return None
//     return self._extract_from_iconfile(icon_file, idx)
py::object extract_url_icon(py::handle self, py::handle path) {
  py::object icon_file = py::none();
  py::object idx = N.zero.object();
  const bool read = zeviz::guarded(
      [&] {
        py::object f = zeviz::call(N.open, path, N.r, zeviz::keyword(N.encoding, N.utf_8),
                                   zeviz::keyword(N.errors, N.replace_));
        zeviz::with_cleanup(
            [&] {
              for (py::handle line : f) {
                py::object s = call_method(line, N.strip);
                py::object low = call_method(s, N.lower);
                if (starts(low, N.iconfile_key)) {
                  icon_file = value_of(s);
                } else if (starts(low, N.iconindex_key)) {
                  idx = zeviz::guarded([&]() -> py::object { return zeviz::integer(value_of(s)); },
                                       [] { return N.zero.object(); });
                }
              }
            },
            [&] { call_method(f, N.close); });
        return true;
      },
      false);
  if (!read || !truth(icon_file)) return py::none();
  icon_file = call_method(M.os_path(), N.expandvars, icon_file);
  if (!truth(call_method(M.os_path(), N.isfile, icon_file))) return py::none();
  return call_method(self, N._extract_from_iconfile, icon_file, idx);
}

// def _extract_from_iconfile(self, icon_file, idx):
//     if icon_file.lower().endswith(".ico"):
//         try:
//             im = Image.open(icon_file)
//             try:
//                 sizes = list(im.ico.sizes())
//                 if sizes:
//                     big = max(sizes, key=lambda s: s[0] * s[1])
//                     im = im.ico.getimage(big)
//             except Exception:
//                 pass
//             return im.convert("RGBA")
//         except Exception:
//             pass
//     try:
//         large = wintypes.HICON()
//         n = self.shell32.ExtractIconExW(icon_file, idx, ctypes.byref(large), None, 1)
//         if n == 0 or not large:
//             return None
//         try:
//             return self._hicon_to_image(large)
//         finally:
//             try: self.user32.DestroyIcon(large)
//             except Exception: pass
//     except Exception:
//         return None
py::object extract_from_iconfile(py::handle self, py::handle icon_file, py::handle idx) {
  if (truth(call_method(call_method(icon_file, N.lower), N.endswith, N.dot_ico))) {
    py::object picture = zeviz::guarded(
        [&]() -> py::object {
          py::object im = call_method(M.global(N.Image), N.open_, icon_file);
          zeviz::guarded(
              [&] {
                py::object sizes = py::list(call_method(im.attr(N.ico), N.sizes_));
                if (truth(sizes)) {
                  py::object big = zeviz::call(N.max, sizes, zeviz::keyword(N.key, M.make_inner(kIconfileLambda)));
                  im = call_method(im.attr(N.ico), N.getimage, big);
                }
                return 0;
              },
              0);
          return call_method(im, N.convert, N.RGBA);
        },
        [] { return py::object(); });
    if (picture) return picture;
  }
  return zeviz::guarded(
      [&]() -> py::object {
        py::object large = call_method(M.global(N.wintypes), N.HICON);
        py::object shell32 = self.attr(N.shell32);
        py::object n = call_method(shell32, N.ExtractIconExW, icon_file, idx,
                                   call_method(M.global(N.ctypes), N.byref, large), py::none(), N.one);
        if (zeviz::equal(n, N.zero) || !truth(large)) return py::none();
        return zeviz::with_cleanup(
            [&]() -> py::object { return call_method(self, N._hicon_to_image, large); },
            [&] { zeviz::quietly([&] { call_method(self.attr(N.user32), N.DestroyIcon, large); }); });
      },
      [] { return py::object(py::none()); });
}

// lambda s: s[0] * s[1]
py::object iconfile_lambda(py::handle s) {
  return zeviz::multiply(s[N.zero.object()], s[N.one.object()]);
}

}  // namespace glyphsmith
