// One module's process-wide state and the steps that load it: its definition, its start-up, the
// statements of its body, and the inner functions and shared-variable records its methods make.
#pragma once

#include "constants.h"
#include "method_table.h"
#include "python.h"
#include "scope.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace zeviz {

class Module;
struct MethodRuntime;

struct ClassAttribute {
  const char* name;
  long long value;
  const Constant* object = nullptr;  // a text or tuple of the constants instead of `value`
};

struct ModuleSpec {
  const char* short_name;           // "paddock"
  const char* dotted_name;          // "model.zeviz_model.paddock"
  const char* file_name;            // "model/zeviz_model/paddock"
  ConstantTable* constants;
  std::vector<MethodSpec> methods;  // the class's methods, in source order
  std::vector<MethodSpec> inner;    // inner functions, made at run time
  std::vector<ScopeKind> scopes;    // shared-variable records of enclosing methods
  void (*body)(Module&);            // the module body: imports, then the class
};

// One per shared library: the steps find it as the library's only module, since an exec step
// may be handed a module object that was not made from its definition.
class Module {
 public:
  explicit Module(ModuleSpec spec);
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // What PyInit_<name> returns.
  PyObject* init();

  PyObject* namespace_dict() const { return namespace_; }
  // The builtins the module's code sees: the interpreter's builtins module, bound when it loaded.
  PyObject* builtins_module() const { return builtins_; }
  const char* file_name() const { return spec_.file_name; }

  // A name of the module's namespace, else a builtin, else NameError: what a method body reads
  // for `ctypes` or `os`.
  py::object global(const Name& name) const;

  // os.path, read as a method body reads it at each use: the global `os`, then its `path`.
  py::object os_path() const;

  // Statements of the module body.
  void import(const Name& module_name);                     // import <module_name>
  void import_from(const Name& package, const Name& name);  // from <package> import <name>
  void define_class(const Name& class_name, std::initializer_list<ClassAttribute> attributes);

  // A class statement inside a method body, `class <name>(<bases>): ...`; `body` fills the namespace.
  template <class Body>
  py::object make_class(const Name& name, const char* qualname, py::tuple bases, Body&& body) const {
    py::object metaclass = most_derived_metaclass(bases);
    py::dict ns = prepare_class(metaclass, name, qualname, bases);
    body(ns);
    return metaclass(name, bases, ns);
  }

  // A fresh record of shared variables (kind: index into the spec's scopes), and an inner function
  // over it (index into the spec's inner functions).
  Scope make_scope(std::size_t kind) const;
  py::object make_inner(std::size_t index, const Scope& scope) const;
  // An inner function that shares no variables with its method.
  py::object make_inner(std::size_t index) const;

 private:
  void bind_global(const Name& name, py::handle value);
  static py::object most_derived_metaclass(py::tuple bases);
  py::dict prepare_class(py::handle metaclass, const Name& name, const char* qualname,
                         py::tuple bases) const;
  py::object make_function(const MethodRuntime& runtime, PyObject* scope) const;

  static PyObject* create_step(PyObject* import_spec, PyModuleDef* def);
  static int exec_step(PyObject* module);
  void run_steps(bool& texts_made);
  void make_method_runtimes();
  void make_scope_types();
  PyObject* builtin_named(const char* name) const;

  ModuleSpec spec_;
  PyModuleDef definition_;
  std::array<PyModuleDef_Slot, 3> slots_;

  // Process-wide state, never released (it must outlive every object that points at it).
  bool interpreter_recorded_ = false;
  int64_t interpreter_id_ = -1;
  PyObject* module_ = nullptr;
  PyObject* namespace_ = nullptr;
  PyObject* builtins_ = nullptr;
  PyObject* dotted_name_ = nullptr;
  PyTypeObject* function_type_ = nullptr;
  std::vector<PyTypeObject*> scope_types_;
  std::vector<std::unique_ptr<MethodRuntime>> methods_;
  std::vector<std::unique_ptr<MethodRuntime>> inner_;
};

}  // namespace zeviz
