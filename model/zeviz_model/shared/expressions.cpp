#include "expressions.h"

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

PyObject* call_module_function(PyObject* module, PyObject* name, PyObject* const* args, size_t count,
                               PyObject* kwnames) {
  PyObject* function = namespace_entry(module, name);
  if (!function) return PyObject_VectorcallMethod(name, args, (1 + count) | PY_VECTORCALL_ARGUMENTS_OFFSET, kwnames);
  // Held over the call, which may take it out of the namespace.
  Py_INCREF(function);
  PyObject* result = PyObject_Vectorcall(function, args + 1, count | PY_VECTORCALL_ARGUMENTS_OFFSET, kwnames);
  Py_DECREF(function);
  return result;
}

void unpack_into(PyObject* value, PyObject** targets, Py_ssize_t count) {
  // The interpreter's own shortcut: an exact tuple or list of the right length hands out its
  // items, as iterating it would.
  if ((PyTuple_CheckExact(value) && PyTuple_GET_SIZE(value) == count) ||
      (PyList_CheckExact(value) && PyList_GET_SIZE(value) == count)) {
    PyObject** items = PySequence_Fast_ITEMS(value);
    for (Py_ssize_t i = 0; i < count; ++i) targets[i] = Py_NewRef(items[i]);
    return;
  }
  PyObject* iterator = PyObject_GetIter(value);
  if (!iterator) {
    if (PyErr_ExceptionMatches(PyExc_TypeError) && !Py_TYPE(value)->tp_iter && !PySequence_Check(value)) {
      PyErr_Format(PyExc_TypeError, "cannot unpack non-iterable %.200s object", Py_TYPE(value)->tp_name);
    }
    throw py::error_already_set();
  }
  Py_ssize_t got = 0;
  auto fail = [&]() {
    while (got > 0) Py_DECREF(targets[--got]);
    Py_DECREF(iterator);
    throw py::error_already_set();
  };
  for (; got < count; ++got) {
    PyObject* item = PyIter_Next(iterator);
    if (!item) {
      if (!PyErr_Occurred()) {
        PyErr_Format(PyExc_ValueError, "not enough values to unpack (expected %zd, got %zd)", count, got);
      }
      fail();
    }
    targets[got] = item;
  }
  PyObject* extra = PyIter_Next(iterator);
  if (!extra) {
    if (PyErr_Occurred()) fail();
    Py_DECREF(iterator);
    return;
  }
  Py_DECREF(extra);
  PyErr_Format(PyExc_ValueError, "too many values to unpack (expected %zd)", count);
  fail();
}

}  // namespace detail
}  // namespace zeviz
