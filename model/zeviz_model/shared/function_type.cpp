// The function type of every method object in the process: binds like the interpreter's own
// functions, is called through vectorcall with the interpreter's argument matching and messages,
// and keeps its defaults fixed at load.
#include "function_type.h"

#include "traceback.h"

#include <structmember.h>

#include <cstddef>

namespace zeviz {
namespace {

// Raised to when the layout below changes, so that modules built apart never share a type whose
// objects they would read differently.
constexpr long kLayoutVersion = 1;
// Key of the entry in the interpreter's dictionary for extensions. Modules compiled separately
// meet at this string, so one with a different key would make a type of its own.
constexpr const char* kRegistryName = "model.zeviz_model._frame";

// One method object. Calls are driven by runtime, while most of the other fields are what Python
// code sees through the attributes, so assigning to an attribute leaves the behaviour of a call as
// it was.
struct FunctionObject {
  PyObject_HEAD
  vectorcallfunc vectorcall;
  // Borrowed: new_function stores the address of its argument, so that record must outlive the
  // object.
  const MethodRuntime* runtime;
  // Null for a method without a scope; call_function then passes a null scope pointer to invoke.
  PyObject* scope;
  PyObject* name;
  PyObject* qualname;
  PyObject* module;
  PyObject* doc;
  PyObject* code;
  PyObject* globals;
  PyObject* defaults;    // as shown; calls use runtime->defaults
  PyObject* kwdefaults;  // likewise
  PyObject* dict;
  // Null until __annotations__ is first read or set.
  PyObject* annotations;
  PyObject* weakrefs;
};

FunctionObject* as_function(PyObject* object) { return reinterpret_cast<FunctionObject*>(object); }

// ---- argument matching -----------------------------------------------------------------------

enum class Count { too_few, too_many };

// Sets the TypeError and returns false, so that bind_arguments can return its result directly.
// With nrequired 1 and nparams 3, five arguments give "takes at most 3 positional arguments (5
// given)" and none gives "takes at least 1 positional argument (0 given)".
bool count_error(const MethodRuntime& rt, Count kind, Py_ssize_t given) {
  const bool exactly = rt.nrequired == rt.nparams && !rt.star_args;
  const char* wording = exactly ? "exactly" : (kind == Count::too_few ? "at least" : "at most");
  const Py_ssize_t number = (exactly || kind == Count::too_many) ? rt.nparams : rt.nrequired;
  PyErr_Format(PyExc_TypeError, "%.200s() takes %.8s %zd positional argument%.1s (%zd given)",
               rt.spec->message_name, wording, number, number == 1 ? "" : "s", given);
  return false;
}

// The parameter in [from, to) named `key`: by identity first (the common case, since parameter
// names and the caller's keywords are interned), then by equal text.
Py_ssize_t find_parameter(const MethodRuntime& rt, PyObject* key, Py_ssize_t from, Py_ssize_t to) {
  for (Py_ssize_t i = from; i < to; ++i) {
    if (rt.names[i] == key) return i;
  }
  for (Py_ssize_t i = from; i < to; ++i) {
    if (PyUnicode_Compare(rt.names[i], key) == 0) return i;
  }
  return -1;
}

// With star arguments, params[n] receives a new reference to the tuple of the extra ones, which
// the caller releases (also when binding fails).
bool bind_arguments(const MethodRuntime& rt, PyObject* const* args, Py_ssize_t nargs,
                    PyObject* kwnames, PyObject** params) {
  const Py_ssize_t n = rt.nparams;
  if (rt.star_args) {
    // With two named parameters and five positional arguments, extra is 3 and the tuple takes
    // args[2] to args[4]. With no surplus the tuple is empty, not null.
    const Py_ssize_t extra = nargs > n ? nargs - n : 0;
    params[n] = PyTuple_New(extra);
    if (!params[n]) return false;
    for (Py_ssize_t i = 0; i < extra; ++i) PyTuple_SET_ITEM(params[n], i, Py_NewRef(args[n + i]));
  } else if (nargs > n) {
    return count_error(rt, Count::too_many, nargs);
  }
  const Py_ssize_t named = nargs < n ? nargs : n;  // arguments bound to named parameters
  // The entries are borrowed from the caller's array. Null marks a parameter still to be filled,
  // which the keyword and default steps below rely on.
  for (Py_ssize_t i = 0; i < n; ++i) params[i] = i < named ? args[i] : nullptr;

  const Py_ssize_t nkw = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
  // When keywords are present the count cannot be judged yet, since they may supply the missing
  // parameters; the last loop checks it then.
  if (nkw == 0 && nargs < rt.nrequired) return count_error(rt, Count::too_few, nargs);
  for (Py_ssize_t k = 0; k < nkw; ++k) {
    PyObject* key = PyTuple_GET_ITEM(kwnames, k);
    if (!PyUnicode_Check(key)) {
      PyErr_Format(PyExc_TypeError, "%.200s() keywords must be strings", rt.spec->message_name);
      return false;
    }
    // Only the parameters that no positional argument reached are searched, so a hit with an empty
    // slot is a valid match.
    const Py_ssize_t i = find_parameter(rt, key, named, n);
    if (i >= 0 && !params[i]) {
      // Vectorcall puts keyword values straight after all the positional arguments, so the offset
      // is nargs and not named: with star arguments nargs can be the larger of the two.
      params[i] = args[nargs + k];
      continue;
    }
    // A name that belongs to a parameter filled already, by an earlier keyword or by position, is
    // a duplicate; one that matches no parameter is unexpected.
    if (i >= 0 || find_parameter(rt, key, 0, named) >= 0) {
      PyErr_Format(PyExc_TypeError, "%s() got multiple values for keyword argument '%U'",
                   rt.spec->message_name, key);
    } else {
      PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'",
                   rt.spec->message_name, key);
    }
    return false;
  }

  // The defaults tuple lines up with the parameters after the required ones. With nrequired 2 and
  // four parameters, params[3] takes item 1. The references are borrowed from rt.defaults.
  for (Py_ssize_t i = rt.nrequired; i < n; ++i) {
    if (!params[i]) params[i] = PyTuple_GET_ITEM(rt.defaults, i - rt.nrequired);
  }
  // Reached with a gap only when keywords were passed. For three required parameters a, b and c
  // called as f(1, c=3), params[1] is null and leading stops at 1, so the error reads "takes
  // exactly 3 positional arguments (1 given)".
  for (Py_ssize_t i = nargs; i < rt.nrequired; ++i) {
    if (!params[i]) {
      Py_ssize_t leading = 0;
      while (leading < n && params[leading]) ++leading;
      return count_error(rt, Count::too_few, leading);
    }
  }
  return true;
}

// ---- the call --------------------------------------------------------------------------------

PyObject* call_function(PyObject* callable, PyObject* const* args, size_t nargsf,
                        PyObject* kwnames) {
  // The general vectorcall entry: it matches the arguments, guards the recursion depth, then runs
  // the method's body through rt.invoke. Each failing way out adds the method's own traceback
  // entry before returning null.
  FunctionObject* self = as_function(callable);
  const MethodRuntime& rt = *self->runtime;
  // The macro strips the flag bit that a caller may set in nargsf to lend the slot in front of the
  // arguments.
  const Py_ssize_t nargs = PyVectorcall_NARGS(nargsf);
  // The common call passes every parameter by position: then the arguments are the parameters.
  PyObject* const* params = args;
  // The one slot beyond the parameters holds the tuple of star arguments, at index nparams.
  PyObject* bound[kMaxVariables + 1];
  py::object star;  // the tuple of extra positional arguments, released on every way out
  // A method with star arguments comes here even when the count matches, because its body still
  // expects the tuple, if only an empty one.
  if (ZEVIZ_UNLIKELY(kwnames != nullptr || nargs != rt.nparams || rt.star_args)) {
    bound[rt.nparams] = nullptr;
    const bool ok = bind_arguments(rt, args, nargs, kwnames, bound);
    // Ownership is taken before ok is tested, so a failed match releases the tuple too. On
    // success, star keeps it alive until the body has returned.
    if (rt.star_args) star = py::reinterpret_steal<py::object>(bound[rt.nparams]);
    if (!ok) {
      add_traceback_entry(rt.entry_code, rt.globals);
      return nullptr;
    }
    params = bound;
  }
  // A null state means the recursion check failed, so there is nothing to leave. After a
  // successful entry, leave_recursive_call must run whatever invoke returns.
  PyThreadState* state = detail::enter_recursive_call();
  if (!state) {
    add_traceback_entry(rt.entry_code, rt.globals);
    return nullptr;
  }
  PyObject* result;
  if (ZEVIZ_UNLIKELY(self->scope != nullptr)) {
    // The Scope holds its own reference to the scope object and is destroyed at the end of this
    // block, before the recursion level is left.
    Scope scope(py::reinterpret_borrow<py::object>(self->scope));
    result = rt.invoke(Call{params, &scope});
  } else {
    result = rt.invoke(Call{params, nullptr});
  }
  detail::leave_recursive_call(state);
  if (!result) add_traceback_entry(rt.entry_code, rt.globals);
  return result;
}

}  // namespace

namespace detail {

// call_function has internal linkage; this wrapper lets other source files reach the full argument
// matching.
PyObject* matching_call(PyObject* callable, PyObject* const* args, size_t nargsf, PyObject* kwnames) {
  return call_function(callable, args, nargsf, kwnames);
}

// The cast is unchecked, so callable must be an object made by new_function.
void add_entry_of(PyObject* callable) {
  const MethodRuntime& rt = *as_function(callable)->runtime;
  add_traceback_entry(rt.entry_code, rt.globals);
}

}  // namespace detail

namespace {

// ---- attributes --------------------------------------------------------------------------------

int set_text(PyObject** slot, PyObject* value, const char* message) {
  // Deleting the attribute arrives as a null value and gets the same TypeError as a value of the
  // wrong type.
  if (!value || !PyUnicode_Check(value)) {
    PyErr_SetString(PyExc_TypeError, message);
    return -1;
  }
  Py_INCREF(value);
  // The macro stores the new value before it releases the old one, so code run by that release
  // finds a valid slot.
  Py_XSETREF(*slot, value);
  return 0;
}

// The defaults a call uses were fixed at load; a new value is kept for introspection only.
int warn_fixed_defaults(FunctionObject* self, const char* attribute) {
  // Returns -1 when the warning filters turn the warning into an exception, and the setters then
  // give up before storing.
  return PyErr_WarnFormat(PyExc_RuntimeWarning, 1,
                          "%U.%s was changed, but calls of this method keep the defaults fixed "
                          "when its module loaded",
                          self->qualname, attribute);
}

PyObject* get_name(PyObject* o, void*) { return Py_NewRef(as_function(o)->name); }
// The new name is for display. Argument errors go on using the message name in the method's spec.
int set_name(PyObject* o, PyObject* v, void*) {
  return set_text(&as_function(o)->name, v, "__name__ must be set to a string object");
}
PyObject* get_qualname(PyObject* o, void*) { return Py_NewRef(as_function(o)->qualname); }
int set_qualname(PyObject* o, PyObject* v, void*) {
  return set_text(&as_function(o)->qualname, v, "__qualname__ must be set to a string object");
}

PyObject* get_module(PyObject* o, void*) { return Py_NewRef(as_function(o)->module); }
int set_module(PyObject* o, PyObject* v, void*) {
  // Deletion stores None, so the getter still has an object to return.
  Py_XSETREF(as_function(o)->module, Py_NewRef(v ? v : Py_None));
  return 0;
}
PyObject* get_doc(PyObject* o, void*) { return Py_NewRef(as_function(o)->doc); }
int set_doc(PyObject* o, PyObject* v, void*) {
  Py_XSETREF(as_function(o)->doc, Py_NewRef(v ? v : Py_None));
  return 0;
}

PyObject* get_globals(PyObject* o, void*) { return Py_NewRef(as_function(o)->globals); }

PyObject* get_code(PyObject* o, void*) { return Py_NewRef(as_function(o)->code); }
// The new code object is stored for introspection: a call still runs rt.invoke, and traceback
// entries still use rt.entry_code.
int set_code(PyObject* o, PyObject* v, void*) {
  if (!v || !PyCode_Check(v)) {
    PyErr_SetString(PyExc_TypeError, "__code__ must be set to a code object");
    return -1;
  }
  Py_XSETREF(as_function(o)->code, Py_NewRef(v));
  return 0;
}

PyObject* get_defaults(PyObject* o, void*) { return Py_NewRef(as_function(o)->defaults); }
int set_defaults(PyObject* o, PyObject* v, void*) {
  if (v == nullptr) v = Py_None;
  if (v != Py_None && !PyTuple_Check(v)) {
    PyErr_SetString(PyExc_TypeError, "__defaults__ must be set to a tuple object");
    return -1;
  }
  FunctionObject* self = as_function(o);
  // The warning comes before the store, so if it is raised as an error the old value remains.
  if (warn_fixed_defaults(self, "__defaults__") < 0) return -1;
  Py_XSETREF(self->defaults, Py_NewRef(v));
  return 0;
}

PyObject* get_kwdefaults(PyObject* o, void*) { return Py_NewRef(as_function(o)->kwdefaults); }
int set_kwdefaults(PyObject* o, PyObject* v, void*) {
  if (v == nullptr) v = Py_None;
  if (v != Py_None && !PyDict_Check(v)) {
    PyErr_SetString(PyExc_TypeError, "__kwdefaults__ must be set to a dict object");
    return -1;
  }
  FunctionObject* self = as_function(o);
  if (warn_fixed_defaults(self, "__kwdefaults__") < 0) return -1;
  Py_XSETREF(self->kwdefaults, Py_NewRef(v));
  return 0;
}

PyObject* get_annotations(PyObject* o, void*) {
  FunctionObject* self = as_function(o);
  // The dictionary is made on first read and kept, so changes that a caller makes to it are seen
  // by later reads. If it cannot be made, null is returned with the error set.
  if (!self->annotations && !(self->annotations = PyDict_New())) return nullptr;
  return Py_NewRef(self->annotations);
}
int set_annotations(PyObject* o, PyObject* v, void*) {
  // None and deletion both reset the slot to null, and the next read makes a fresh empty
  // dictionary.
  if (v == Py_None) v = nullptr;
  if (v && !PyDict_Check(v)) {
    PyErr_SetString(PyExc_TypeError, "__annotations__ must be set to a dict object");
    return -1;
  }
  Py_XSETREF(as_function(o)->annotations, Py_XNewRef(v));
  return 0;
}

// A method object is copied as itself and pickled by reference, module and qualified name, as
// the interpreter's functions are: the name alone is what copy and pickle take from __reduce__.
PyObject* reduce(PyObject* self, PyObject*) { return Py_NewRef(as_function(self)->qualname); }

PyMethodDef function_methods[] = {
    {"__reduce__", reduce, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// Entries whose third field is null, such as __globals__, are read-only. The generic __dict__
// functions find the dictionary through the offset declared in function_members.
PyGetSetDef function_getset[] = {
    {"__name__", get_name, set_name, nullptr, nullptr},
    {"__qualname__", get_qualname, set_qualname, nullptr, nullptr},
    {"__module__", get_module, set_module, nullptr, nullptr},
    {"__doc__", get_doc, set_doc, nullptr, nullptr},
    {"__globals__", get_globals, nullptr, nullptr, nullptr},
    {"__code__", get_code, set_code, nullptr, nullptr},
    {"__defaults__", get_defaults, set_defaults, nullptr, nullptr},
    {"__kwdefaults__", get_kwdefaults, set_kwdefaults, nullptr, nullptr},
    {"__annotations__", get_annotations, set_annotations, nullptr, nullptr},
    {"__dict__", PyObject_GenericGetDict, PyObject_GenericSetDict, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// PyType_FromSpec recognises these three names and copies the offsets into the type. Without the
// first, PyVectorcall_Call could not find the function pointer; the others enable instance
// attributes and weak references.
PyMemberDef function_members[] = {
    {"__vectorcalloffset__", T_PYSSIZET, offsetof(FunctionObject, vectorcall), READONLY, nullptr},
    {"__dictoffset__", T_PYSSIZET, offsetof(FunctionObject, dict), READONLY, nullptr},
    {"__weaklistoffset__", T_PYSSIZET, offsetof(FunctionObject, weakrefs), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

// ---- object protocol -----------------------------------------------------------------------

PyObject* bind(PyObject* self, PyObject* instance, PyObject*) {
  // Lookup on the class passes no instance and yields the function itself; lookup on an instance
  // yields a bound method that puts the instance in front of the arguments.
  if (instance == nullptr || instance == Py_None) return Py_NewRef(self);
  return PyMethod_New(self, instance);
}

PyObject* repr(PyObject* self) {
  return PyUnicode_FromFormat("<function %U at %p>", as_function(self)->qualname, self);
}

// Reports each owned reference to the cycle collector, so a new owned field must be added here and
// in clear. The type is visited because an instance of a heap type owns a reference to it. The
// weakrefs list is not owned, and runtime is not a Python object.
int traverse(PyObject* o, visitproc visit, void* arg) {
  FunctionObject* self = as_function(o);
  Py_VISIT(Py_TYPE(o));
  Py_VISIT(self->scope);
  Py_VISIT(self->name);
  Py_VISIT(self->qualname);
  Py_VISIT(self->module);
  Py_VISIT(self->doc);
  Py_VISIT(self->code);
  Py_VISIT(self->globals);
  Py_VISIT(self->defaults);
  Py_VISIT(self->kwdefaults);
  Py_VISIT(self->dict);
  Py_VISIT(self->annotations);
  return 0;
}

// Serves both the cycle collector and dealloc. Py_CLEAR nulls each field before releasing it, so a
// second run finds nothing left to release.
int clear(PyObject* o) {
  FunctionObject* self = as_function(o);
  Py_CLEAR(self->scope);
  Py_CLEAR(self->name);
  Py_CLEAR(self->qualname);
  Py_CLEAR(self->module);
  Py_CLEAR(self->doc);
  Py_CLEAR(self->code);
  Py_CLEAR(self->globals);
  Py_CLEAR(self->defaults);
  Py_CLEAR(self->kwdefaults);
  Py_CLEAR(self->dict);
  Py_CLEAR(self->annotations);
  return 0;
}

// The order matters. Untracking comes first so that the collector cannot visit a half-cleared
// object, and weak references are cleared while the fields are still intact. The type is read at
// the start because its reference can be dropped only after tp_free, when the object is gone.
void dealloc(PyObject* o) {
  PyTypeObject* type = Py_TYPE(o);
  PyObject_GC_UnTrack(o);
  if (as_function(o)->weakrefs) PyObject_ClearWeakRefs(o);
  clear(o);
  type->tp_free(o);
  Py_DECREF(type);
}

PyType_Slot function_slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(dealloc)},
    {Py_tp_traverse, reinterpret_cast<void*>(traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(clear)},
    {Py_tp_repr, reinterpret_cast<void*>(repr)},
    {Py_tp_call, reinterpret_cast<void*>(PyVectorcall_Call)},
    {Py_tp_descr_get, reinterpret_cast<void*>(bind)},
    {Py_tp_methods, function_methods},
    {Py_tp_getset, function_getset},
    {Py_tp_members, function_members},
    {0, nullptr},
};

// The method-descriptor flag lets the interpreter call obj.method(x) as function(obj, x) without
// making a bound method, which fits what bind does. Instantiation from Python is disallowed
// because such an object would have no runtime.
PyType_Spec function_spec = {
    "model.zeviz_model.function",
    sizeof(FunctionObject),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_METHOD_DESCRIPTOR |
        Py_TPFLAGS_HAVE_VECTORCALL | Py_TPFLAGS_DISALLOW_INSTANTIATION | Py_TPFLAGS_IMMUTABLETYPE,
    function_slots,
};

// The size catches added or removed fields; the version number is needed for changes that keep the
// size, such as swapping two pointers.
py::object layout_tag() {
  return py::make_tuple(kLayoutVersion, static_cast<long>(sizeof(FunctionObject)));
}

}  // namespace

// The type lives in the interpreter's dictionary for extensions, under the registry name, with the
// layout it was made for: sys.modules would lose it to an application that clears the package's
// entries, and a module loaded afterwards would make a second type.
PyTypeObject* shared_function_type() {
  // The dictionary is borrowed. A null result comes without an exception set, so one is raised
  // here.
  PyObject* shared = PyInterpreterState_GetDict(PyInterpreterState_Get());
  if (!shared) {
    PyErr_SetString(PyExc_ImportError, "the interpreter keeps no state for extensions");
    throw py::error_already_set();
  }
  py::str key(kRegistryName);
  PyObject* entry = PyDict_GetItemWithError(shared, key.ptr());
  if (entry) {
    // The shape is checked before item 1 is read, so an entry of another form is refused like one
    // with a different layout.
    if (!PyTuple_Check(entry) || PyTuple_GET_SIZE(entry) != 2 ||
        !py::handle(PyTuple_GET_ITEM(entry, 1)).equal(layout_tag())) {
      throw py::import_error(
          "the modules of model.zeviz_model loaded in this process were built apart and "
          "cannot share their function type");
    }
    return reinterpret_cast<PyTypeObject*>(Py_NewRef(PyTuple_GET_ITEM(entry, 0)));  // for the process
  }
  // Only a missing entry is made afresh; a failed lookup is not one.
  if (PyErr_Occurred()) throw py::error_already_set();
  py::object type = py::reinterpret_steal<py::object>(PyType_FromSpec(&function_spec));
  if (!type) throw py::error_already_set();
  // The dictionary's tuple holds one reference to the type, and the caller receives another
  // through release.
  if (PyDict_SetItem(shared, key.ptr(), py::make_tuple(type, layout_tag()).ptr()) < 0) {
    throw py::error_already_set();
  }
  return reinterpret_cast<PyTypeObject*>(type.release().ptr());
}

// Makes one method object for runtime, with scope null when it has none. On failed allocation it
// returns null with the error set.
PyObject* new_function(PyTypeObject* type, const MethodRuntime& runtime, PyObject* scope) {
  FunctionObject* self = PyObject_GC_New(FunctionObject, type);
  if (!self) return nullptr;
  // A method may bring its own entry point; otherwise calls go through call_function and its full
  // matching.
  self->vectorcall = runtime.spec->positional_entry ? runtime.spec->positional_entry : call_function;
  self->runtime = &runtime;
  self->scope = Py_XNewRef(scope);
  self->name = Py_NewRef(runtime.name);
  self->qualname = Py_NewRef(runtime.qualname);
  self->module = Py_NewRef(runtime.module_name);
  self->doc = Py_NewRef(Py_None);
  self->code = Py_NewRef(runtime.code);
  self->globals = Py_NewRef(runtime.globals);
  self->defaults = Py_NewRef(runtime.defaults ? runtime.defaults : Py_None);
  self->kwdefaults = Py_NewRef(Py_None);
  // PyObject_GC_New leaves the fields uninitialised, so each one must be set, even to null, before
  // the object is tracked. The collector may run traverse at any time after that, and would follow
  // a stray pointer.
  self->dict = nullptr;
  self->annotations = nullptr;
  self->weakrefs = nullptr;
  PyObject_GC_Track(self);
  return reinterpret_cast<PyObject*>(self);
}

}  // namespace zeviz
