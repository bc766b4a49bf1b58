/*
 * Provides lazy generator expressions as a small garbage-collected iterator type. make_generator
 * takes the iterator of the source at once and stores it with the step function, the enclosing
 * call's record and what a traceback entry needs. generator_next then pulls items and runs the
 * step until an item is yielded. A null `iterator` marks the generator as finished, and it stays
 * so after the end or an error.
 */
#include "generator.h"

#include "boundary.h"
#include "traceback.h"

#include <map>
#include <string>

namespace zeviz {
namespace {

struct GeneratorObject {
  PyObject_HEAD
  PyObject* iterator;  // over the source; nullptr once exhausted
  PyObject* scope;     // the enclosing call's record
  // Borrowed from the cache in running_code, so traverse and clear leave it out.
  PyObject* code;      // for the running entry, never released (cached per name)
  PyObject* globals;
  GeneratorStep step;
};

GeneratorObject* as_generator(PyObject* o) { return reinterpret_cast<GeneratorObject*>(o); }

int generator_traverse(PyObject* o, visitproc visit, void* arg) {
  // An instance of a heap type owns a reference to its type, so the collector has to be told of
  // it.
  Py_VISIT(Py_TYPE(o));
  Py_VISIT(as_generator(o)->iterator);
  Py_VISIT(as_generator(o)->scope);
  Py_VISIT(as_generator(o)->globals);
  return 0;
}

int generator_clear(PyObject* o) {
  Py_CLEAR(as_generator(o)->iterator);
  Py_CLEAR(as_generator(o)->scope);
  Py_CLEAR(as_generator(o)->globals);
  return 0;
}

void generator_dealloc(PyObject* o) {
  PyTypeObject* type = Py_TYPE(o);
  // Untracking comes first so that the collector cannot visit a half-cleared object; the type is
  // released last because tp_free still belongs to it.
  PyObject_GC_UnTrack(o);
  generator_clear(o);
  type->tp_free(o);
  Py_DECREF(type);
}

PyObject* generator_next(PyObject* o) {
  GeneratorObject* self = as_generator(o);
  // Skipped items are used up within one call: over 1, 2, 3 with the test v > 2, the first call
  // runs the step three times and returns 3, and the second finds the end.
  while (self->iterator) {
    PyObject* item = PyIter_Next(self->iterator);
    // Null means either the end or an error, and only a pending exception tells them apart.
    if (!item) {
      Py_CLEAR(self->iterator);
      if (!PyErr_Occurred()) return nullptr;  // exhausted
      add_traceback_entry(self->code, self->globals);
      return nullptr;
    }
    py::object held = py::reinterpret_steal<py::object>(item);
    bool yielded = false;
    PyObject* value = error_boundary([&]() -> py::object {
      Scope scope(py::reinterpret_borrow<py::object>(self->scope));
      py::object out;
      yielded = self->step(scope, held, out);
      // A skipped item gives None, so a null result is left to mean an error; `yielded` separates
      // a skip from a step that yields None itself.
      return yielded ? out : py::object(py::none());
    });
    if (!value) {
      Py_CLEAR(self->iterator);  // a generator that raised is finished
      add_traceback_entry(self->code, self->globals);
      return nullptr;
    }
    if (yielded) return value;
    Py_DECREF(value);
  }
  return nullptr;
}

PyType_Slot generator_slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(generator_dealloc)},
    {Py_tp_traverse, reinterpret_cast<void*>(generator_traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(generator_clear)},
    {Py_tp_iter, reinterpret_cast<void*>(PyObject_SelfIter)},
    {Py_tp_iternext, reinterpret_cast<void*>(generator_next)},
    {0, nullptr},
};

// One type per module library, made on first use and kept for the process.
PyTypeObject* generator_type() {
  static PyTypeObject* type = nullptr;  // under the interpreter lock
  if (type) return type;
  PyType_Spec spec = {"zeviz_frame.generator", sizeof(GeneratorObject), 0,
                      Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_DISALLOW_INSTANTIATION,
                      generator_slots};
  PyObject* made = PyType_FromSpec(&spec);
  if (!made) throw py::error_already_set();
  type = reinterpret_cast<PyTypeObject*>(made);
  return type;
}

PyObject* running_code(const Module& m, const char* name) {
  static auto* codes = new std::map<std::string, PyObject*>;  // never released
  auto it = codes->find(name);
  if (it != codes->end()) return it->second;
  PyObject* code = make_code(name, py::str(m.file_name()).ptr(), 0, py::tuple().ptr(), 1);
  if (!code) throw py::error_already_set();
  codes->emplace(name, code);
  return code;
}

}  // namespace

py::object make_generator(const Module& m, const char* running_name, py::handle source, const Scope& scope,
                          GeneratorStep step) {
  PyObject* code = running_code(m, running_name);
  // Whatever can throw runs before the allocation, so the fields are filled without a way out in
  // between. A source that is not iterable raises here, not at the first item.
  py::object iterator = owned(PyObject_GetIter(source.ptr()));
  PyTypeObject* type = generator_type();
  PyObject* made = type->tp_alloc(type, 0);
  if (!made) throw py::error_already_set();
  GeneratorObject* self = as_generator(made);
  self->iterator = iterator.release().ptr();
  // Null when the generator shares no variables.
  self->scope = Py_XNewRef(scope.record().ptr());
  self->code = code;
  self->globals = Py_NewRef(m.namespace_dict());
  self->step = step;
  return py::reinterpret_steal<py::object>(made);
}

py::object make_generator(const Module& m, const char* running_name, py::handle source, GeneratorStep step) {
  return make_generator(m, running_name, source, Scope(py::object()), step);
}

}  // namespace zeviz
