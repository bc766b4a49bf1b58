#include "imports.h"

#include "frame_names.h"

namespace zeviz {
namespace {

// __import__(name, globals, locals, fromlist, 0), the builtin looked up at the moment of the statement.
py::object run_import(const Module& m, const Name& name, py::handle locals, py::handle fromlist) {
  PyObject* import_function = PyDict_GetItemWithError(PyModule_GetDict(m.builtins_module()), frame_names.import_.ptr());
  if (!import_function) {
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_ImportError, "__import__ not found");
    throw py::error_already_set();
  }
  // Held over the call, which may take it out of the builtins.
  py::object held = py::reinterpret_borrow<py::object>(import_function);
  return call(held, name, py::handle(m.namespace_dict()), locals, fromlist, frame_names.zero);
}

}  // namespace

py::object import_module(const Module& m, const Name& module_name, py::handle locals) {
  return run_import(m, module_name, locals, py::none());
}

py::object import_name(const Module& m, const Name& package, const Name& name, py::handle locals) {
  py::object held = run_import(m, package, locals, py::make_tuple(name));
  PyObject* value = PyObject_GetAttr(held.ptr(), name.ptr());
  if (!value) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw py::error_already_set();
    PyErr_Clear();
    PyErr_Format(PyExc_ImportError, "cannot import name %R", name.ptr());
    throw py::error_already_set();
  }
  return py::reinterpret_steal<py::object>(value);
}

}  // namespace zeviz
