#include "com_init.h"

namespace zeviz {
namespace {

constexpr long kApartmentThreaded = 2;  // COINIT_APARTMENTTHREADED

// Interned once for the process and never released.
struct Names {
  PyObject* tls = PyUnicode_InternFromString("_tls");
  PyObject* com = PyUnicode_InternFromString("com");
  PyObject* windll = PyUnicode_InternFromString("windll");
  PyObject* ole32 = PyUnicode_InternFromString("ole32");
  PyObject* CoInitializeEx = PyUnicode_InternFromString("CoInitializeEx");
};

const Names& names() {
  static const Names* made = nullptr;  // under the interpreter lock
  if (made) return *made;
  auto* n = new Names;
  for (PyObject* name : {n->tls, n->com, n->windll, n->ole32, n->CoInitializeEx}) {
    if (!name) {
      delete n;  // leaks the names made so far; a later call tries again
      throw py::error_already_set();
    }
  }
  made = n;
  return *made;
}

}  // namespace

py::object com_init(const Module& m, const Name& ctypes_name, py::handle self) {
  const Names& n = names();
  py::object tls = self.attr(py::handle(n.tls));
  if (truth(zeviz::getattr(tls, py::handle(n.com), py::handle(Py_False)))) return py::none();
  // The status is never examined: S_FALSE and RPC_E_CHANGED_MODE count as done, and a failed
  // start-up is not tried again on this thread.
  guarded(
      [&] {
        py::object ctypes = m.global(ctypes_name);
        ctypes.attr(py::handle(n.windll)).attr(py::handle(n.ole32)).attr(py::handle(n.CoInitializeEx))(
            py::none(), py::int_(kApartmentThreaded));
        return 0;
      },
      0);
  tls.attr(py::handle(n.com)) = py::handle(Py_True);
  return py::none();
}

}  // namespace zeviz
