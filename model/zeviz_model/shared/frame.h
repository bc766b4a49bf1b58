// The module frame that every module of the package shares. A module supplies only its tables
// (constants, methods, inner functions, shared-variable records) and its body; the frame loads it
// and makes its methods behave as the interpreter's own functions.
#pragma once

#include "boundary.h"
#include "expressions.h"
#include "loops.h"
#include "constants.h"
#include "declarations.h"
#include "guards.h"
#include "python.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace zeviz {

class Module;
class Scope;
struct MethodRuntime;

// ---------------------------------------------------------------------------------------------
// Method tables. A method body is a plain C++ function of py::handle parameters (`self` first)
// returning the method's result; an inner function's body takes its enclosing call's Scope first.

constexpr int kMaxVariables = 24;  // of a method's parameters, or of a record of shared variables
using VariableNames = std::array<const char*, kMaxVariables>;  // nullptr-ended

struct Call {
  PyObject* const* params;  // one per parameter, every one bound
  Scope* scope;             // an inner function's shared variables, else nullptr
};

using Invoker = PyObject* (*)(const Call&) noexcept;

struct MethodSpec {
  const char* name;          // "get_dpi"
  const char* qualname;      // "FenceNative.get_dpi"
  std::string entry;         // traceback name after the dotted module name
  int nparams;               // `self` included for instance methods
  std::vector<const char*> varnames;  // parameters, then locals
  const Composite* defaults; // the defaults tuple, or nullptr
  bool is_static;
  int first_line;            // the line of the method's table entry in its module's source
  Invoker invoke;
  vectorcallfunc positional_entry;  // the method's own call entry, or nullptr (see below)
  const char* message_name;         // the name argument errors give: `name`, or a lambda's own
  bool star_args = false;  // `*args` after the parameters: the body's last parameter, a tuple
};

struct MethodOptions {
  const Composite* defaults = nullptr;

  MethodOptions(const Composite* defaults_tuple = nullptr) : defaults(defaults_tuple) {}
  template <class Defaults, class Line>
  MethodOptions(Defaults, Line) {
    static_assert(sizeof(Line) == 0,
                  "a method's first line is the line of its table entry: give only the defaults");
  }
};

// The empty list of parameter names, `{}`.
struct NoParameters {};

// Shared variables of one call of an enclosing method: the record its inner functions see.
class Scope {
 public:
  explicit Scope(py::object record) : record_(std::move(record)) {}
  py::handle get(std::size_t index) const;
  void set(std::size_t index, py::handle value) const;
  py::handle record() const { return record_; }

 private:
  py::object record_;
};

struct ScopeKind {
  const char* owner;          // the enclosing method's qualified name
  VariableNames variables;
};

namespace detail {
template <class F>
struct body_traits;
template <class R, class... A>
struct body_traits<R (*)(A...)> {
  static constexpr std::size_t arity = sizeof...(A);
  static constexpr bool with_scope = false;
};
template <class R, class... A>
struct body_traits<R (*)(Scope&, A...)> {
  static constexpr std::size_t arity = sizeof...(A);
  static constexpr bool with_scope = true;
};

template <auto F, std::size_t... I>
PyObject* invoke_body(const Call& call, std::index_sequence<I...>) noexcept {
  return error_boundary([&]() -> py::object {
    if constexpr (body_traits<decltype(F)>::with_scope) {
      return F(*call.scope, py::handle(call.params[I])...);
    } else {
      return F(py::handle(call.params[I])...);
    }
  });
}

template <auto F>
PyObject* invoke(const Call& call) noexcept {
  return invoke_body<F>(call, std::make_index_sequence<body_traits<decltype(F)>::arity>());
}

// The interpreter's recursion limit around a method body, so that runaway recursion through
// native methods raises RecursionError instead of overflowing the C stack. Under 3.11 the
// counter is a field of the thread state, which the common case updates in place, as the
// interpreter's own inline check does; the limit itself is left to the interpreter. The thread
// state is fetched once, on entry, and handed back on leaving: a body that lets go of the GIL
// still runs on the same thread.
ZEVIZ_ALWAYS_INLINE PyThreadState* enter_recursive_call() {
  PyThreadState* state = PyThreadState_Get();
#if PY_VERSION_HEX >= 0x030B0000 && PY_VERSION_HEX < 0x030C0000
  if (state->recursion_remaining > 0) {
    --state->recursion_remaining;
    return state;
  }
#endif
  return Py_EnterRecursiveCall(" while calling a Python object") == 0 ? state : nullptr;
}

ZEVIZ_ALWAYS_INLINE void leave_recursive_call(PyThreadState* state) {
#if PY_VERSION_HEX >= 0x030B0000 && PY_VERSION_HEX < 0x030C0000
  ++state->recursion_remaining;
#else
  (void)state;
  Py_LeaveRecursiveCall();
#endif
}

// The call with argument matching that every method object has, and the traceback entry of a
// method object's own method (function_type.cpp).
PyObject* matching_call(PyObject* callable, PyObject* const* args, size_t nargsf, PyObject* kwnames);
void add_entry_of(PyObject* callable);

template <auto F, std::size_t... I>
PyObject* call_body(PyObject* const* args, std::index_sequence<I...>) noexcept {
  return error_boundary([&]() -> py::object { return F(py::handle(args[I])...); });
}

// A method's own call entry: the common call, every parameter by position, reaches the body with
// a direct call; any other call takes the matching path.
template <auto F>
PyObject* positional_entry(PyObject* callable, PyObject* const* args, size_t nargsf,
                           PyObject* kwnames) noexcept {
  constexpr std::size_t arity = body_traits<decltype(F)>::arity;
  if (ZEVIZ_UNLIKELY(kwnames || PyVectorcall_NARGS(nargsf) != static_cast<Py_ssize_t>(arity))) {
    return matching_call(callable, args, nargsf, kwnames);
  }
  PyThreadState* state = enter_recursive_call();
  if (ZEVIZ_UNLIKELY(!state)) {
    add_entry_of(callable);
    return nullptr;
  }
  PyObject* result = call_body<F>(args, std::make_index_sequence<arity>());
  leave_recursive_call(state);
  if (ZEVIZ_UNLIKELY(!result)) add_entry_of(callable);
  return result;
}

// The call entry of a method with a star parameter: when every named parameter comes by position,
// the extra arguments become the star tuple directly.
template <auto F, std::size_t Named>
PyObject* star_positional_entry(PyObject* callable, PyObject* const* args, size_t nargsf,
                                PyObject* kwnames) noexcept {
  static_assert(body_traits<decltype(F)>::arity == Named + 1);
  const Py_ssize_t nargs = PyVectorcall_NARGS(nargsf);
  if (ZEVIZ_UNLIKELY(kwnames || nargs < static_cast<Py_ssize_t>(Named))) {
    return matching_call(callable, args, nargsf, kwnames);
  }
  PyObject* params[Named + 1];
  for (std::size_t i = 0; i < Named; ++i) params[i] = args[i];
  params[Named] = PyTuple_New(nargs - static_cast<Py_ssize_t>(Named));
  if (!params[Named]) {
    add_entry_of(callable);
    return nullptr;
  }
  for (Py_ssize_t i = Named; i < nargs; ++i) {
    PyTuple_SET_ITEM(params[Named], i - static_cast<Py_ssize_t>(Named), Py_NewRef(args[i]));
  }
  PyObject* result = nullptr;
  if (PyThreadState* state = enter_recursive_call()) {
    result = call_body<F>(params, std::make_index_sequence<Named + 1>());
    leave_recursive_call(state);
  }
  Py_DECREF(params[Named]);
  if (ZEVIZ_UNLIKELY(!result)) add_entry_of(callable);
  return result;
}

std::vector<const char*> join_names(const char* const* params, std::size_t nparams,
                                    std::initializer_list<const char*> locals);
const char* last_component(const char* qualname);

// The table entry of body F with `nparams` parameter names, on line `line` of its module's source.
template <auto F, std::size_t N>
MethodSpec make_spec(const char* qualname, const char* const* params,
                     std::initializer_list<const char*> locals, MethodOptions options, int line) {
  static_assert(body_traits<decltype(F)>::arity == N,
                "the parameter names listed for a method must be as many as its body's parameters "
                "(`self` included, the Scope of an inner function not)");
  static_assert(N <= kMaxVariables, "a method has at most kMaxVariables parameters");
  vectorcallfunc entry = nullptr;  // an inner function needs its record: it takes the matching path
  if constexpr (!body_traits<decltype(F)>::with_scope) entry = &positional_entry<F>;
  return MethodSpec{last_component(qualname), qualname, qualname, static_cast<int>(N),
                    join_names(params, N, locals), options.defaults, false, line, &invoke<F>,
                    entry, last_component(qualname)};
}
}  // namespace detail

// A method of the module's class:  method<&get_dpi>("FenceNative.get_dpi", {"self", "hwnd"}, {"d"})
// The names are checked against the body when the table compiles; the line of the entry becomes
// the first line of the method's code object.
template <auto F, std::size_t N>
MethodSpec method(const char* qualname, const char* const (&params)[N],
                  std::initializer_list<const char*> locals, MethodOptions options = {},
                  int line = __builtin_LINE()) {
  return detail::make_spec<F, N>(qualname, params, locals, options, line);
}
template <auto F>
MethodSpec method(const char* qualname, NoParameters, std::initializer_list<const char*> locals,
                  MethodOptions options = {}, int line = __builtin_LINE()) {
  return detail::make_spec<F, 0>(qualname, nullptr, locals, options, line);
}

// A static method: stored wrapped by the builtin `staticmethod` when the class is made.
template <auto F, std::size_t N>
MethodSpec static_method(const char* qualname, const char* const (&params)[N],
                         std::initializer_list<const char*> locals, MethodOptions options = {},
                         int line = __builtin_LINE()) {
  MethodSpec spec = detail::make_spec<F, N>(qualname, params, locals, options, line);
  spec.is_static = true;
  return spec;
}
template <auto F>
MethodSpec static_method(const char* qualname, NoParameters,
                         std::initializer_list<const char*> locals, MethodOptions options = {},
                         int line = __builtin_LINE()) {
  MethodSpec spec = detail::make_spec<F, 0>(qualname, nullptr, locals, options, line);
  spec.is_static = true;
  return spec;
}

// A method that takes further positional arguments, `def _release(self, *ptrs)`: `star` names the
// star parameter, and the body receives the tuple of the extra arguments after the named
// parameters (so it has one parameter more than `params` names).
//     star_method<&release>("Yardstick._release", {"self"}, "ptrs", {"p"})
template <auto F, std::size_t N>
MethodSpec star_method(const char* qualname, const char* const (&params)[N], const char* star,
                       std::initializer_list<const char*> locals, MethodOptions options = {},
                       int line = __builtin_LINE()) {
  static_assert(detail::body_traits<decltype(F)>::arity == N + 1 && !detail::body_traits<decltype(F)>::with_scope,
                "a method with a star parameter has a body of one parameter more than its names, the tuple");
  MethodSpec spec{detail::last_component(qualname), qualname, qualname, static_cast<int>(N),
                  detail::join_names(params, N, locals), options.defaults, false, line,
                  &detail::invoke<F>, &detail::star_positional_entry<F, N>,
                  detail::last_component(qualname)};
  spec.varnames.insert(spec.varnames.begin() + N, star);
  spec.star_args = true;
  return spec;
}

// The same as a static method: `@staticmethod def _vcall(ptr, index, argtypes, *args)`.
template <auto F, std::size_t N>
MethodSpec static_star_method(const char* qualname, const char* const (&params)[N], const char* star,
                              std::initializer_list<const char*> locals, MethodOptions options = {},
                              int line = __builtin_LINE()) {
  MethodSpec spec = star_method<F, N>(qualname, params, star, locals, options, line);
  spec.is_static = true;
  return spec;
}

// An inner function that a method makes at run time, such as "FenceNative.desktop_host.<locals>._cb"
// with the traceback entry "FenceNative.desktop_host._cb".
template <auto F, std::size_t N>
MethodSpec inner_function(const char* qualname, const char* entry,
                          const char* const (&params)[N],
                          std::initializer_list<const char*> locals, MethodOptions options = {},
                          int line = __builtin_LINE()) {
  MethodSpec spec = detail::make_spec<F, N>(qualname, params, locals, options, line);
  spec.entry = entry;
  return spec;
}
template <auto F>
MethodSpec inner_function(const char* qualname, const char* entry, NoParameters,
                          std::initializer_list<const char*> locals, MethodOptions options = {},
                          int line = __builtin_LINE()) {
  MethodSpec spec = detail::make_spec<F, 0>(qualname, nullptr, locals, options, line);
  spec.entry = entry;
  return spec;
}

// A lambda inside a method, such as "Glyphsmith._hicon_to_image.<locals>.<lambda>" with the entry
// "Glyphsmith._hicon_to_image.lambda1"; its argument errors name it by `message_name` ("lambda1").
template <auto F, std::size_t N>
MethodSpec lambda_function(const char* qualname, const char* entry, const char* message_name,
                           const char* const (&params)[N], MethodOptions options = {},
                           int line = __builtin_LINE()) {
  MethodSpec spec = inner_function<F, N>(qualname, entry, params, {}, options, line);
  spec.message_name = message_name;
  return spec;
}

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

// ---------------------------------------------------------------------------------------------
// One module's process-wide state and the steps that load it.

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
