// The entries through which the interpreter calls a method object: the generic one, which takes
// the bound parameters of the matching path, and a method's own positional entry.
#pragma once

#include "boundary.h"
#include "python.h"
#include "scope.h"

#include <cstddef>
#include <utility>

namespace zeviz {

struct Call {
  PyObject* const* params;  // one per parameter, every one bound
  Scope* scope;             // an inner function's shared variables, else nullptr
};

using Invoker = PyObject* (*)(const Call&) noexcept;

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
}  // namespace detail
}  // namespace zeviz
