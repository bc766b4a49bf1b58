// The user's and the public desktop folder (the shell first, the environment second), the list of
// those that exist, and the test for a path in the public one.
#include "census.h"

namespace census {

using zeviz::call_method;
using zeviz::truth;

namespace {

// `path and os.path.isdir(path)`
bool is_folder(py::handle path) { return truth(path) && truth(call_method(M.os_path(), N.isdir, path)); }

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
  py::object path = call_method(self, N._known_folder, N.FOLDERID_Desktop);
  if (is_folder(path)) return path;
  py::object home = call_method(M.global(N.os).attr(N.environ_), N.get, N.USERPROFILE);
  if (!truth(home)) home = call_method(M.os_path(), N.expanduser, N.tilde);
  return call_method(M.os_path(), N.join, home, N.Desktop);
}

// def public_desktop(self):
//     path = self._known_folder("C4AA340D-F20F-4863-AFEF-F87EF2E6BA25")
//     if path and os.path.isdir(path):
//         return path
//     return os.path.join(os.environ.get("PUBLIC", "C:\\Users\\Public"), "Desktop")
py::object public_desktop(py::handle self) {
  py::object path = call_method(self, N._known_folder, N.FOLDERID_PublicDesktop);
  if (is_folder(path)) return path;
  py::object profile = call_method(M.global(N.os).attr(N.environ_), N.get, N.PUBLIC, N.public_default);
  return call_method(M.os_path(), N.join, profile, N.Desktop);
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
    py::object user = call_method(self, N.user_desktop);
    py::object public_ = call_method(self, N.public_desktop);
    py::list dirs, seen;
    for (py::handle d : {py::handle(user), py::handle(public_)}) {
      if (!is_folder(d)) continue;
      py::object key = call_method(M.os_path(), N.normcase, d);
      if (zeviz::contains(seen, key)) continue;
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
      return call_method(M.os_path(), N.normcase, call_method(M.os_path(), N.abspath, p));
    };
    py::object pub = normalised(call_method(self, N.public_desktop));
    py::object p = normalised(path);
    return zeviz::boolean(zeviz::equal(p, pub) || truth(call_method(p, N.startswith, zeviz::add(pub, N.backslash))));
  }, [] { return zeviz::boolean(false); });
}

}  // namespace census
