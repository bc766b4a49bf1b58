// Loading a module: the create and exec steps of multi-phase initialisation, with the rules that
// keep its process-wide state consistent (one interpreter, one module object, a failed load
// forgotten so that the next import starts afresh).
#include "frame.h"
#include "frame_names.h"
#include "function_type.h"
#include "traceback.h"

#include <cstdio>
#include <stdexcept>

namespace zeviz {
namespace {

PyMethodDef no_functions[] = {{nullptr, nullptr, 0, nullptr}};

Module* the_module = nullptr;  // this library's one module

constexpr int kTargetMajor = 3;
constexpr int kTargetMinor = 11;

// Copies one attribute of the import spec into the new module's namespace; a missing one is
// skipped.
void copy_spec_attribute(py::handle import_spec, const char* from, py::handle module,
                         const char* to, bool skip_none) {
  PyObject* value = PyObject_GetAttrString(import_spec.ptr(), from);
  if (!value) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw py::error_already_set();
    PyErr_Clear();
    return;
  }
  py::object held = py::reinterpret_steal<py::object>(value);
  if (skip_none && held.is_none()) return;
  module.attr(to) = held;
}

// What the compiler cannot see of a method's table entry: a slip fails the load, before any call
// could read past the parameters.
void check_table_entry(const MethodSpec& spec) {
  for (const char* name : spec.varnames) {
    if (!name) {
      PyErr_Format(PyExc_SystemError, "%s: a variable of the method's table entry has no name",
                   spec.qualname);
      throw py::error_already_set();
    }
  }
  if (!spec.defaults) return;
  PyObject* defaults = spec.defaults->ptr();
  if (!defaults || !PyTuple_Check(defaults)) {
    PyErr_Format(PyExc_SystemError, "%s: the defaults of the method's table entry are not a tuple",
                 spec.qualname);
    throw py::error_already_set();
  }
  if (PyTuple_GET_SIZE(defaults) > spec.nparams) {
    PyErr_Format(PyExc_SystemError, "%s: %zd defaults for %d parameters in the method's table entry",
                 spec.qualname, PyTuple_GET_SIZE(defaults), spec.nparams);
    throw py::error_already_set();
  }
}

void warn_if_other_version(const char* dotted_name) {
  const int major = static_cast<int>((Py_Version >> 24) & 0xFF);
  const int minor = static_cast<int>((Py_Version >> 16) & 0xFF);
  if (major == kTargetMajor && minor == kTargetMinor) return;
  char text[200];  // the warning is cut to 199 characters
  std::snprintf(text, sizeof text, "compile time Python version %d.%d of module '%.100s' %s runtime version %d.%d",
                kTargetMajor, kTargetMinor, dotted_name, "does not match", major, minor);
  if (PyErr_WarnEx(PyExc_RuntimeWarning, text, 1) < 0) throw py::error_already_set();
}

}  // namespace

Module::Module(ModuleSpec spec) : spec_(std::move(spec)) {
  slots_ = {{{Py_mod_create, reinterpret_cast<void*>(&Module::create_step)},
             {Py_mod_exec, reinterpret_cast<void*>(&Module::exec_step)},
             {0, nullptr}}};
  definition_ = {PyModuleDef_HEAD_INIT, spec_.short_name, nullptr, 0, no_functions,
                 slots_.data(), nullptr, nullptr, nullptr};
  if (the_module) throw std::logic_error("one module per shared library");
  the_module = this;
}

// Only C++ memory goes: the interpreter objects outlive the module on purpose.
Module::~Module() = default;

PyObject* Module::init() { return PyModuleDef_Init(&definition_); }

PyObject* Module::create_step(PyObject* import_spec, PyModuleDef*) {
  Module& m = *the_module;
  const int64_t id = PyInterpreterState_GetID(PyInterpreterState_Get());
  if (id < 0) return nullptr;
  if (!m.interpreter_recorded_) {
    m.interpreter_recorded_ = true;
    m.interpreter_id_ = id;
  } else if (id != m.interpreter_id_) {
    PyErr_SetString(PyExc_ImportError,
                    "Interpreter change detected - this module can only be loaded into one "
                    "interpreter per process.");
    return nullptr;
  }
  if (m.module_) return Py_NewRef(m.module_);
  return error_boundary([&]() -> py::object {
    py::handle spec(import_spec);
    py::object module =
        py::reinterpret_steal<py::object>(PyModule_NewObject(spec.attr("name").ptr()));
    if (!module) throw py::error_already_set();
    copy_spec_attribute(spec, "loader", module, "__loader__", false);
    copy_spec_attribute(spec, "origin", module, "__file__", false);
    copy_spec_attribute(spec, "parent", module, "__package__", false);
    copy_spec_attribute(spec, "submodule_search_locations", module, "__path__", true);
    return module;
  });
}

int Module::exec_step(PyObject* module) {
  Module& m = *the_module;
  if (m.module_) {
    if (m.module_ == module) return 0;
    PyErr_Format(PyExc_RuntimeError,
                 "Module '%s' has already been imported. Re-initialisation is not supported.",
                 m.spec_.short_name);
    return -1;
  }
  m.module_ = Py_NewRef(module);
  bool texts_made = false;
  const int status = status_boundary([&] { m.run_steps(texts_made); });
  if (status < 0) {
    if (texts_made) {
      std::string entry = std::string("init ") + m.spec_.dotted_name;
      py::str file_name(m.spec_.file_name);
      PyObject* code = make_code(entry.c_str(), file_name.ptr(), 0, py::tuple().ptr(), 1);
      if (code) {
        add_traceback_entry(code, m.namespace_ ? m.namespace_ : PyModule_GetDict(module));
        Py_DECREF(code);
      }
    }
    Py_CLEAR(m.module_);
  }
  return status;
}

// The exec step once the module object is kept: namespace and builtins, the version warning, the
// constants, the shared function type, the entry in sys.modules, the method tables and the module
// body. Any failure throws; `texts_made` tells the caller whether a traceback entry can be made.
void Module::run_steps(bool& texts_made) {
  py::handle module(module_);
  Py_XSETREF(namespace_, Py_XNewRef(PyModule_GetDict(module_)));
  builtins_ = PyImport_AddModule("builtins");
  if (!namespace_ || !builtins_) throw py::error_already_set();
  module.attr("__builtins__") = py::handle(builtins_);

  warn_if_other_version(spec_.dotted_name);

  if (!spec_.constants->make_texts_and_numbers()) throw py::error_already_set();
  if (!frame_names.make_texts_and_numbers()) throw py::error_already_set();
  if (!dotted_name_ && !(dotted_name_ = PyUnicode_InternFromString(spec_.dotted_name))) {
    throw py::error_already_set();
  }
  texts_made = true;
  // Each step above reports its own failure; an error still set here was left by a call that
  // reported success all the same (a hash, a warning filter), and must fail the load rather than
  // surface in a later, unrelated call.
  if (PyErr_Occurred()) throw py::error_already_set();

  if (!function_type_) function_type_ = shared_function_type();
  watch_for_interpreter_exit();

  py::handle modules(PyImport_GetModuleDict());
  if (!modules.contains(py::handle(dotted_name_))) modules[py::handle(dotted_name_)] = module;

  if (!spec_.constants->look_up_builtins(builtins_)) throw py::error_already_set();
  if (!spec_.constants->make_composites()) throw py::error_already_set();
  make_method_runtimes();
  make_scope_types();

  spec_.body(*this);

  module.attr("__test__") = py::dict();
}

// Made afresh by every load attempt, since they hold that attempt's namespace; those of a failed
// attempt stay alive for any object that still points at them.
void Module::make_method_runtimes() {
  py::str file_name(spec_.file_name);
  auto make = [&](const MethodSpec& spec) {
    auto rt = std::make_unique<MethodRuntime>();
    rt->spec = &spec;
    rt->invoke = spec.invoke;
    rt->globals = Py_NewRef(namespace_);
    rt->module_name = dotted_name_;
    rt->name = PyUnicode_InternFromString(spec.name);
    rt->qualname = PyUnicode_InternFromString(spec.qualname);
    if (!rt->name || !rt->qualname) throw py::error_already_set();
    check_table_entry(spec);
    py::list varnames;
    for (std::size_t i = 0; i < spec.varnames.size(); ++i) {
      py::object text = py::reinterpret_steal<py::object>(PyUnicode_InternFromString(spec.varnames[i]));
      if (!text) throw py::error_already_set();
      if (static_cast<int>(i) < spec.nparams) rt->names[i] = text.inc_ref().ptr();
      varnames.append(text);
    }
    py::tuple varnames_tuple(varnames);
    rt->code = make_code(spec.name, file_name.ptr(), spec.nparams, varnames_tuple.ptr(), spec.first_line,
                         spec.star_args);
    std::string entry = std::string(spec_.dotted_name) + "." + spec.entry;
    rt->entry_code = make_code(entry.c_str(), file_name.ptr(), 0, py::tuple().ptr(), spec.first_line);
    if (!rt->code || !rt->entry_code) throw py::error_already_set();
    rt->defaults = spec.defaults ? spec.defaults->ptr() : nullptr;
    rt->nparams = spec.nparams;
    rt->nrequired = spec.nparams - (rt->defaults ? PyTuple_GET_SIZE(rt->defaults) : 0);
    rt->star_args = spec.star_args;
    return rt;
  };
  std::vector<std::unique_ptr<MethodRuntime>> methods, inner;
  for (const MethodSpec& spec : spec_.methods) methods.push_back(make(spec));
  for (const MethodSpec& spec : spec_.inner) inner.push_back(make(spec));
  for (auto* retired : {&methods_, &inner_}) {
    for (auto& rt : *retired) rt.release();
  }
  methods_ = std::move(methods);
  inner_ = std::move(inner);
}

py::object Module::os_path() const { return global(frame_names.os).attr(frame_names.path); }

py::object Module::global(const Name& name) const {
  // A null without an error set is a name the dictionary lacks; with one, the lookup itself failed.
  PyObject* value = PyDict_GetItemWithError(namespace_, name.ptr());
  if (!value && !PyErr_Occurred()) {
    value = PyDict_GetItemWithError(PyModule_GetDict(builtins_), name.ptr());
    if (!value && !PyErr_Occurred()) {
      PyErr_Format(PyExc_NameError, "name '%U' is not defined", name.ptr());
    }
  }
  if (!value) throw py::error_already_set();
  return py::reinterpret_borrow<py::object>(value);
}

}  // namespace zeviz
