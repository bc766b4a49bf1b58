// The user's and the public desktop folder (the shell first, the environment second), the list of
// those that exist, and the test for a path in the public one.
#include "census.h"

namespace census {

using zeviz::truth;

namespace {

// `path and os.path.isdir(path)`
bool is_folder(py::handle path) { return truth(path) && truth(os_path().attr(N.isdir)(path)); }

}  // namespace

// def __init__(self):
//     self._dirs = None
py::object init(py::handle self) {
  self.attr(N._dirs) = py::none();
  return py::none();
}

// def user_desktop(self):
//     path = self._known_folder("B4BFCC3A-DB2C-424C-B029-7FE99A87C641")
//     if path and os.path.isdir(path):
//         return path
//     home = os.environ.get("USERPROFILE") or os.path.expanduser("~")
//     return os.path.join(home, "Desktop")
py::object user_desktop(py::handle self) {
  py::object path = self.attr(N._known_folder)(N.FOLDERID_Desktop);
  if (is_folder(path)) return path;
  py::object home = M.global(N.os).attr(N.environ_).attr(N.get)(N.USERPROFILE);
  if (!truth(home)) home = os_path().attr(N.expanduser)(N.tilde);
  return os_path().attr(N.join)(home, N.Desktop);
}

// def public_desktop(self):
//     path = self._known_folder("C4AA340D-F20F-4863-AFEF-F87EF2E6BA25")
//     if path and os.path.isdir(path):
//         return path
//     return os.path.join(os.environ.get("PUBLIC", "C:\\Users\\Public"), "Desktop")
py::object public_desktop(py::handle self) {
  py::object path = self.attr(N._known_folder)(N.FOLDERID_PublicDesktop);
  if (is_folder(path)) return path;
  py::object get = M.global(N.os).attr(N.environ_).attr(N.get);
  py::object profile = owned(PyObject_Call(get.ptr(), N.public_lookup.ptr(), nullptr));
  return os_path().attr(N.join)(profile, N.Desktop);
}

// def desktop_dirs(self):
//     if self._dirs is None:
//         user = self.user_desktop()
//         public = self.public_desktop()
//         dirs, seen = [], []
//         for d in (user, public):
//             if d and os.path.isdir(d):
//                 key = os.path.normcase(d)
//                 if key not in seen:
//                     seen.append(key)
//                     dirs.append(d)
//         self._dirs = dirs
//     return list(self._dirs)
py::object desktop_dirs(py::handle self) {
  if (self.attr(N._dirs).is_none()) {
    py::object user = self.attr(N.user_desktop)();
    py::object public_ = self.attr(N.public_desktop)();
    py::list dirs, seen;
    for (py::handle d : {py::handle(user), py::handle(public_)}) {
      if (!is_folder(d)) continue;
      py::object key = os_path().attr(N.normcase)(d);
      const int known = PySequence_Contains(seen.ptr(), key.ptr());
      if (known < 0) throw py::error_already_set();
      if (known) continue;
      seen.append(key);
      dirs.append(d);
    }
    self.attr(N._dirs) = dirs;
  }
  return owned(PySequence_List(self.attr(N._dirs).ptr()));
}

// def is_public(self, path):
//     try:
//         pub = os.path.normcase(os.path.abspath(self.public_desktop()))
//         p = os.path.normcase(os.path.abspath(path))
//         return p == pub or p.startswith(pub + "\\")
//     except Exception:
//         return False
py::object is_public(py::handle self, py::handle path) {
  return zeviz::guarded([&]() -> py::object {
    auto normalised = [](py::handle p) {
      return os_path().attr(N.normcase)(os_path().attr(N.abspath)(p));
    };
    py::object pub = normalised(self.attr(N.public_desktop)());
    py::object p = normalised(path);
    return zeviz::boolean(p.equal(pub) || truth(p.attr(N.startswith)(pub + N.backslash)));
  }, [] { return zeviz::boolean(false); });
}

}  // namespace census
