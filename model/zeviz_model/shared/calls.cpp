#include "calls.h"

namespace zeviz {
namespace {

// The entry of a plain module's namespace where the interpreter's lookup of `name` ends there
// (borrowed), or nullptr with no error set where the full lookup must be made.
PyObject* namespace_entry(PyObject* module, PyObject* name) {
  if (!Py_IS_TYPE(module, &PyModule_Type) || _PyType_Lookup(&PyModule_Type, name)) return nullptr;
  PyObject* value = PyDict_GetItemWithError(PyModule_GetDict(module), name);
  if (!value && PyErr_Occurred()) throw py::error_already_set();
  return value;
}

}  // namespace

py::object module_attribute(py::handle module, const Name& name) {
  if (PyObject* value = namespace_entry(module.ptr(), name.ptr())) {
    return py::reinterpret_borrow<py::object>(value);
  }
  return owned(PyObject_GetAttr(module.ptr(), name.ptr()));
}

namespace detail {

PyObject* call_module_function(PyObject* module, PyObject* name, PyObject* const* args, size_t count) {
  PyObject* function = namespace_entry(module, name);
  if (!function) return PyObject_VectorcallMethod(name, args, (1 + count) | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr);
  // Held over the call, which may take it out of the namespace.
  Py_INCREF(function);
  PyObject* result = PyObject_Vectorcall(function, args + 1, count | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr);
  Py_DECREF(function);
  return result;
}

}  // namespace detail
}  // namespace zeviz
