#include "imports.h"

namespace zeviz {

py::object import_module(const Module& m, const Name& module_name) {
  PyObject* module =
      PyImport_ImportModuleLevelObject(module_name.ptr(), m.namespace_dict(), nullptr, nullptr, 0);
  if (!module) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(module);
}

py::object import_name(const Module& m, const Name& package, const Name& name) {
  py::tuple fromlist = py::make_tuple(name);
  PyObject* module =
      PyImport_ImportModuleLevelObject(package.ptr(), m.namespace_dict(), nullptr, fromlist.ptr(), 0);
  if (!module) throw py::error_already_set();
  py::object held = py::reinterpret_steal<py::object>(module);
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
