// The icon request: placeholders for empty and missing paths, the cache key, the memory cache and
// the cache directory, the order of the extraction paths and the blank test.
#include "glyphsmith.h"

namespace glyphsmith {

using zeviz::call_method;
using zeviz::truth;

namespace {

constexpr Py_ssize_t kMemoryBound = 4000;

// A replacement field of an f-string without conversion or format: a str as it is, anything else
// through format(value, "").
py::object field_text(py::handle value) {
  if (PyUnicode_CheckExact(value.ptr())) return py::reinterpret_borrow<py::object>(value);
  return owned(PyObject_Format(value.ptr(), nullptr));
}

// The f-string's fields with `separator` between them, which is all the literal text it has.
template <std::size_t count>
py::object joined(const zeviz::Name& separator, py::object (&fields)[count]) {
  py::object sequence = owned(PyTuple_New(count));
  for (std::size_t i = 0; i < count; ++i) PyTuple_SET_ITEM(sequence.ptr(), i, fields[i].release().ptr());
  return owned(PyUnicode_Join(separator.ptr(), sequence.ptr()));
}

// The cache file, written under a name of this thread's own in the same directory and renamed
// into place, so that a reader never sees it partly written and a write cut short leaves only
// the temporary name behind (removed when the failure is seen). The temporary name is shorter
// than the final one (at most 8 + 1 + 16 + 4 characters against 36), so it fits wherever the
// final path does.
//     tmp = os.path.join(os.path.dirname(disk), f"{os.getpid():x}.{threading.get_ident():x}.tmp")
//     try:
//         with open(tmp, "wb") as f:
//             f.write(png)
//         os.replace(tmp, disk)
//     except Exception:
//         try: os.remove(tmp)
//         except Exception: pass
void write_cache_file(py::handle disk, py::handle png) {
  auto hexadecimal = [](py::handle value) { return owned(PyObject_Format(value.ptr(), N.hexadecimal.ptr())); };
  py::object join_of = M.os_path();
  py::object folder = call_method(M.os_path(), N.dirname, disk);
  py::object fields[3];
  fields[0] = hexadecimal(call_method(M.global(N.os), N.getpid));
  fields[1] = hexadecimal(call_method(M.global(N.threading), N.get_ident));
  fields[2] = N.tmp.object();
  py::object tmp = call_method(join_of, N.join, folder, joined(N.dot, fields));
  try {
    py::object f = zeviz::call(N.open, tmp, N.wb);
    zeviz::with_cleanup([&] { call_method(f, N.write, png); }, [&] { call_method(f, N.close); });
    call_method(M.global(N.os), N.replace, tmp, disk);
  } catch (py::error_already_set& error) {
    if (!zeviz::is_ordinary(error)) throw;
    zeviz::quietly([&] { call_method(M.global(N.os), N.remove, tmp); });
  }
}

}  // namespace

// def get_data_uri(self, path, px=None):
//     px = int(px or self.ICON_PX)
//     try:
//         if not path:
//             return self._fallback("file", px)
//         self._com_init()
//         path = os.path.normpath(path)
//         norm = os.path.normcase(os.path.abspath(path))
//         if not os.path.exists(path):
//             return self._fallback("missing", px)
//         try:
//             mtime = int(os.path.getmtime(path))
//         except Exception:
//             mtime = 0
//         key = hashlib.md5(f"{self.CACHE_VERSION}|{px}|{norm}|{mtime}".encode("utf-8")).hexdigest()
//         uri = self._mem.get(key)
//         if uri is not None:
//             return uri
//         disk = os.path.join(self.cache_dir, key + ".png")
//         if os.path.isfile(disk):
//             uri = self._png_file_to_uri(disk)
//             if uri:
//                 self._mem[key] = uri
//                 return uri
//         img = self._finalize(self._extract_image(path), px)
//         if not self._nonblank(img):
//             return self._fallback("folder" if os.path.isdir(path) else "file", px)
//         png = self._image_to_png_bytes(img)
//         <write the cache file atomically, ignoring any failure>
//         uri = "data:image/png;base64," + base64.b64encode(png).decode("ascii")
//         self._mem[key] = uri
//         if len(self._mem) > 4000:
//             self._mem.clear()
//         return uri
//     except Exception:
//         return self._fallback("file", px)
py::object get_data_uri(py::handle self, py::handle path_in, py::handle px_in) {
  py::object px = edge_length(self, px_in);
  return zeviz::guarded(
      [&]() -> py::object {
        if (!truth(path_in)) return call_method(self, N._fallback, N.file, px);
        call_method(self, N._com_init);
        // os.path, read anew at each use as the Python reads it
        py::object path = call_method(M.os_path(), N.normpath, path_in);
        py::object normcase_of = M.os_path();
        py::object norm = call_method(normcase_of, N.normcase, call_method(M.os_path(), N.abspath, path));
        if (!truth(call_method(M.os_path(), N.exists, path))) return call_method(self, N._fallback, N.missing, px);
        py::object mtime = zeviz::guarded(
            [&]() -> py::object { return zeviz::integer(call_method(M.os_path(), N.getmtime, path)); },
            [] { return N.zero.object(); });
        py::object fields[4];
        fields[0] = field_text(self.attr(N.CACHE_VERSION));
        fields[1] = field_text(px);
        fields[2] = field_text(norm);
        fields[3] = field_text(mtime);
        py::object text = joined(N.bar, fields);
        py::object encoded = owned(PyUnicode_AsUTF8String(text.ptr()));
        py::object key = call_method(call_method(M.global(N.hashlib), N.md5, encoded), N.hexdigest);
        py::object mem = self.attr(N._mem);
        py::object uri = call_method(mem, N.get, key);
        if (!uri.is_none()) return uri;
        py::object join_of = M.os_path();
        py::object disk = call_method(join_of, N.join, self.attr(N.cache_dir), zeviz::add(key, N.dot_png));
        if (truth(call_method(M.os_path(), N.isfile, disk))) {
          uri = call_method(self, N._png_file_to_uri, disk);
          if (truth(uri)) {
            self.attr(N._mem)[key] = uri;
            return uri;
          }
        }
        py::object img = call_method(self, N._finalize, call_method(self, N._extract_image, path), px);
        if (!truth(call_method(self, N._nonblank, img))) {
          const bool folder = truth(call_method(M.os_path(), N.isdir, path));
          return call_method(self, N._fallback, folder ? N.folder : N.file, px);
        }
        py::object png = call_method(self, N._image_to_png_bytes, img);
        write_cache_file(disk, png);
        uri = data_uri(png);
        self.attr(N._mem)[key] = uri;
        const Py_ssize_t held = PyObject_Length(py::object(self.attr(N._mem)).ptr());
        if (held < 0) throw py::error_already_set();
        if (held > kMemoryBound) call_method(self.attr(N._mem), N.clear);
        return uri;
      },
      [&] { return call_method(self, N._fallback, N.file, px); });
}

// def _extract_image(self, path):
//     if path.lower().endswith(".url"):
//         img = self._extract_url_icon(path)
//         if self._nonblank(img):
//             return img
//     img = self._extract_jumbo(path)
//     if self._nonblank(img):
//         return img
//     img2 = self._extract_shgfi_large(path)
//     if self._nonblank(img2):
//         return img2
//     return img if img is not None else img2
py::object extract_image(py::handle self, py::handle path) {
  if (truth(call_method(call_method(path, N.lower), N.endswith, N.dot_url))) {
    py::object img = call_method(self, N._extract_url_icon, path);
    if (truth(call_method(self, N._nonblank, img))) return img;
  }
  py::object img = call_method(self, N._extract_jumbo, path);
  if (truth(call_method(self, N._nonblank, img))) return img;
  py::object img2 = call_method(self, N._extract_shgfi_large, path);
  if (truth(call_method(self, N._nonblank, img2))) return img2;
  return img.is_none() ? img2 : img;
}

// @staticmethod
// def _nonblank(img):
//     if img is None:
//         return False
//     try:
//         if img.mode != "RGBA":
//             return True
//         _, hi = img.getchannel("A").getextrema()
//         return hi > 16
//     except Exception:
//         return True
py::object nonblank(py::handle img) {
  if (img.is_none()) return py::bool_(false);
  return zeviz::guarded(
      [&]() -> py::object {
        if (zeviz::not_equal(img.attr(N.mode), N.RGBA)) return py::bool_(true);
        auto [_, hi] = zeviz::unpack<2>(call_method(call_method(img, N.getchannel, N.A), N.getextrema));
        return zeviz::compare(hi, N.n16, Py_GT);
      },
      [] { return py::object(py::bool_(true)); });
}

}  // namespace glyphsmith
