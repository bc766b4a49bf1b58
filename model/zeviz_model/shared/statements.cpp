// The statements a module body and its methods are made of, done the way the interpreter does
// them: imports, the class statement without bases, class statements inside methods, and inner
// functions over a record of shared variables.
#include "frame.h"
#include "function_type.h"
#include "imports.h"

#include <cstring>

namespace zeviz {
namespace {

// A record of the variables that one call of an enclosing method shares with its inner
// functions; its type has room for exactly that method's variables.
struct ScopeRecord {
  // The array's declared length of one is nominal: make_scope_types sizes each type for its own
  // number of variables. A null entry is a variable not assigned yet.
  PyObject_HEAD
  PyObject* variables[1];
};

// The count comes from the type's instance size, so a record stores no length of its own. With a
// 16-byte header and 8-byte pointers, three variables make a size of 40, and (40 - 16) / 8 gives 3
// again.
Py_ssize_t variable_count(PyTypeObject* type) {
  return (type->tp_basicsize - static_cast<Py_ssize_t>(offsetof(ScopeRecord, variables))) /
         static_cast<Py_ssize_t>(sizeof(PyObject*));
}

// An instance of a heap type owns a reference to its type, so the type is visited along with the
// variables.
int scope_traverse(PyObject* o, visitproc visit, void* arg) {
  Py_VISIT(Py_TYPE(o));
  auto* record = reinterpret_cast<ScopeRecord*>(o);
  for (Py_ssize_t i = 0, n = variable_count(Py_TYPE(o)); i < n; ++i) Py_VISIT(record->variables[i]);
  return 0;
}

// Py_CLEAR nulls a slot before it drops the reference, so code run by a value's destructor finds
// the variable unassigned and not a dangling pointer.
int scope_clear(PyObject* o) {
  auto* record = reinterpret_cast<ScopeRecord*>(o);
  for (Py_ssize_t i = 0, n = variable_count(Py_TYPE(o)); i < n; ++i) Py_CLEAR(record->variables[i]);
  return 0;
}

// The order matters: the record leaves the collector's lists before its slots are emptied, and the
// type is read first and released last, because tp_free is taken from it and the record's memory
// is gone by then.
void scope_dealloc(PyObject* o) {
  PyTypeObject* type = Py_TYPE(o);
  PyObject_GC_UnTrack(o);
  scope_clear(o);
  type->tp_free(o);
  Py_DECREF(type);
}

PyType_Slot scope_slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(scope_dealloc)},
    {Py_tp_traverse, reinterpret_cast<void*>(scope_traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(scope_clear)},
    {0, nullptr},
};

}  // namespace

// ---- module body -----------------------------------------------------------------------------

void Module::bind_global(const Name& name, py::handle value) {
  if (PyDict_SetItem(namespace_, name.ptr(), value.ptr()) < 0) throw py::error_already_set();
}

void Module::import(const Name& module_name) {
  bind_global(module_name, import_module(*this, module_name, namespace_));
}

void Module::import_from(const Name& package, const Name& name) {
  bind_global(name, import_name(*this, package, name, namespace_));
}

// Fills the namespace with attributes first and methods second, so a method replaces an attribute
// of the same name. The global is bound last; an error before that leaves it as it was.
void Module::define_class(const Name& class_name, std::initializer_list<ClassAttribute> attributes) {
  py::dict ns;
  ns["__module__"] = py::handle(dotted_name_);
  ns["__qualname__"] = class_name;
  for (const ClassAttribute& attribute : attributes) {
    // An attribute without an object stands for its plain integer value.
    py::object value = attribute.object ? attribute.object->object() : py::object(py::int_(attribute.value));
    ns[py::reinterpret_steal<py::object>(PyUnicode_InternFromString(attribute.name))] = value;
  }
  for (const auto& runtime : methods_) {
    // These functions get no record of shared variables, as their enclosing scope is a class body
    // or module.
    py::object function = make_function(*runtime, nullptr);
    if (runtime->spec->is_static) {
      PyObject* wrap = spec_.constants->builtin("staticmethod");
      if (!wrap) throw std::logic_error("a module with static methods must use the builtin staticmethod");
      function = py::handle(wrap)(function);
    }
    ns[py::handle(runtime->name)] = function;
  }
  // Called with an empty tuple of bases, type makes a class that derives from object alone.
  py::object cls = py::handle(reinterpret_cast<PyObject*>(&PyType_Type))(class_name, py::tuple(), ns);
  bind_global(class_name, cls);
}

// ---- class statements inside methods ---------------------------------------------------------

py::object Module::most_derived_metaclass(py::tuple bases) {
  // The winner only moves to a more derived type. For bases whose metaclasses are type, M (a
  // subclass of type) and type again, it goes from type to M and stays there; without bases it is
  // type.
  PyTypeObject* winner = &PyType_Type;
  for (py::handle base : bases) {
    PyTypeObject* candidate = Py_TYPE(base.ptr());
    if (PyType_IsSubtype(winner, candidate)) continue;
    if (PyType_IsSubtype(candidate, winner)) {
      winner = candidate;
      continue;
    }
    throw py::type_error(
        "metaclass conflict: the metaclass of a derived class must be a (non-strict) subclass "
        "of the metaclasses of all its bases");
  }
  return py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(winner));
}

py::dict Module::prepare_class(py::handle metaclass, const Name& name, const char* qualname,
                               py::tuple bases) const {
  py::object ns = metaclass.attr("__prepare__")(name, bases);
  // A dict subclass passes and is handed on as the same object. The two names below are set after
  // the metaclass has prepared the namespace, so they override entries it put there.
  if (!PyDict_Check(ns.ptr())) throw py::type_error("__prepare__() must return a dict");
  ns["__module__"] = py::handle(dotted_name_);
  ns["__qualname__"] = py::str(qualname);
  return ns;
}

// ---- inner functions ---------------------------------------------------------------------------

void Module::make_scope_types() {
  // Later calls keep the types already made. Their order follows spec_.scopes, and that position
  // is the kind make_scope takes.
  if (!scope_types_.empty()) return;
  for (const ScopeKind& kind : spec_.scopes) {
    Py_ssize_t count = 0;
    while (count < kMaxVariables && kind.variables[count]) ++count;
    // The type's name must outlive it, as the type lives as long as the process.
    auto* name = new std::string(std::string(spec_.dotted_name) + ".<scope of " + kind.owner + ">");
    // Records can become part of reference cycles, hence the collector flag. Python code cannot
    // instantiate the type; make_scope allocates through tp_alloc directly.
    PyType_Spec type_spec = {
        name->c_str(),
        static_cast<int>(offsetof(ScopeRecord, variables) + count * sizeof(PyObject*)),
        0,
        Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_DISALLOW_INSTANTIATION,
        scope_slots,
    };
    PyObject* type = PyType_FromSpec(&type_spec);
    if (!type) throw py::error_already_set();
    scope_types_.push_back(reinterpret_cast<PyTypeObject*>(type));
  }
}

// Each call gets a fresh record. tp_alloc zero-fills it, so every variable starts unassigned, and
// takes the type reference that scope_dealloc gives back. An unknown kind throws from at().
Scope Module::make_scope(std::size_t kind) const {
  PyTypeObject* type = scope_types_.at(kind);
  PyObject* record = type->tp_alloc(type, 0);
  if (!record) throw py::error_already_set();
  return Scope(py::reinterpret_steal<py::object>(record));
}

namespace {

// The slot of variable `index` of `record`; an index past the record's variables is a slip in the
// module's tables, reported instead of read.
PyObject*& variable_slot(PyObject* record, std::size_t index) {
  // Returning the slot by reference lets get read it and set replace it through one bounds check.
  const Py_ssize_t count = variable_count(Py_TYPE(record));
  if (index >= static_cast<std::size_t>(count)) {
    PyErr_Format(PyExc_SystemError, "shared variable %zu of %s, which has %zd", index,
                 Py_TYPE(record)->tp_name, count);
    throw py::error_already_set();
  }
  return reinterpret_cast<ScopeRecord*>(record)->variables[index];
}

}  // namespace

// The handle is borrowed from the record: a caller that needs the value past a later set of the
// same variable must take its own reference.
py::handle Scope::get(std::size_t index) const {
  PyObject* value = variable_slot(record_.ptr(), index);
  if (!value) {
    PyErr_SetString(PyExc_NameError,
                    "cannot access free variable where it is not associated with a value in "
                    "enclosing scope");
    throw py::error_already_set();
  }
  return value;
}

void Scope::set(std::size_t index, py::handle value) const {
  PyObject*& slot = variable_slot(record_.ptr(), index);
  // The new value gets its reference and is stored before the old one is released, so a destructor
  // that reads the variable sees the new value. An unassigned slot works too.
  Py_XSETREF(slot, value.inc_ref().ptr());
}

py::object Module::make_inner(std::size_t index, const Scope& scope) const {
  return make_function(*inner_.at(index), scope.record().ptr());
}

// For inner functions that use no shared variables.
py::object Module::make_inner(std::size_t index) const {
  return make_function(*inner_.at(index), nullptr);
}

py::object Module::make_function(const MethodRuntime& runtime, PyObject* scope) const {
  py::object function =
      py::reinterpret_steal<py::object>(new_function(function_type_, runtime, scope));
  if (!function) throw py::error_already_set();
  return function;
}

// ---- table helpers ---------------------------------------------------------------------------

namespace detail {

// Parameters come first, then locals: {self, x} with {i} gives {self, x, i}. Only pointers are
// copied, so the strings must outlive the result.
std::vector<const char*> join_names(const char* const* params, std::size_t nparams,
                                    std::initializer_list<const char*> locals) {
  std::vector<const char*> names(params, params + nparams);
  names.insert(names.end(), locals.begin(), locals.end());
  return names;
}

// "Outer.method" gives "method", and a name without a dot comes back whole. The result points into
// the argument.
const char* last_component(const char* qualname) {
  const char* dot = std::strrchr(qualname, '.');
  return dot ? dot + 1 : qualname;
}

}  // namespace detail
}  // namespace zeviz
