// Finding a desktop item by name, and by size when one is given, in the listed desktop folders.
#include "census.h"

namespace census {

using zeviz::call_method;
using zeviz::truth;

// def find(self, name, size=None):
//     name = os.path.basename(str(name or "").replace("\\", "/"))
//     if not name.strip(". "):
//         return None
//     for d in self.desktop_dirs():
//         cand = os.path.join(d, name)
//         if not os.path.exists(cand):
//             continue
//         if size in (None, "") or os.path.isdir(cand):
//             return cand
//         try:
//             if os.path.getsize(cand) == int(size):
//                 return cand
//         except Exception:
//             return cand
//     return None
//
// A name made only of dots and blanks ("." and ".." above all) names the folder itself or its
// parent, never an item in it; Windows also drops trailing dots and blanks from a name.
py::object find(py::handle self, py::handle name_arg, py::handle size) {
  py::object name = truth(name_arg) ? py::reinterpret_borrow<py::object>(name_arg) : N.empty.object();
  name = call_method(owned(PyObject_Str(name.ptr())), N.replace, N.backslash, N.slash);
  name = call_method(M.os_path(), N.basename, name);
  if (!truth(call_method(name, N.strip, N.dots_and_blanks))) return py::none();
  for (py::handle d : call_method(self, N.desktop_dirs)) {
    py::object cand = call_method(M.os_path(), N.join, d, name);
    if (!truth(call_method(M.os_path(), N.exists, cand))) continue;
    if (zeviz::contains(N.absent_sizes, size) || truth(call_method(M.os_path(), N.isdir, cand))) return cand;
    const bool found = zeviz::guarded([&] {
      py::object actual = call_method(M.os_path(), N.getsize, cand);
      return zeviz::equal(actual, zeviz::integer(size));
    }, true);
    if (found) return cand;
  }
  return py::none();
}

}  // namespace census
