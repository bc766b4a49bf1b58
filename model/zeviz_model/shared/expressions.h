// The expressions of method bodies: calls (with keywords), arithmetic, comparisons, truth,
// membership, tuple displays and unpacking, made the way the interpreter's own bytecode makes
// them: arguments on the stack, no argument tuple or bound method of our own, and every name
// still looked up at the moment of use.
#pragma once

#include "constants.h"
#include "python.h"

#include <array>
#include <cstddef>
#include <type_traits>

namespace zeviz {

// `name=value` in a call, after the positional arguments: call(N.open, path, keyword(N.errors, N.replace_)).
// The value is only borrowed: it lives as long as the statement that makes the call.
struct Keyword {
  PyObject* name;
  PyObject* value;
};

namespace detail {

// A call argument: a handle, an object, a constant, or an accessor such as `ms.attr(N.pt)`, whose
// value its own temporary keeps alive until the caller's statement ends.
template <class Argument>
ZEVIZ_ALWAYS_INLINE PyObject* stack_entry(const Argument& argument) {
  static_assert(!std::is_same_v<Argument, py::detail::args_proxy> &&
                    !std::is_same_v<Argument, py::detail::kwargs_proxy>,
                "`*x` and `**x` pass x itself here: unpack into separate arguments");
  return argument.ptr();
}
ZEVIZ_ALWAYS_INLINE PyObject* stack_entry(const Keyword& argument) { return argument.value; }

template <class... Arguments>
constexpr std::size_t keyword_count() {
  return (std::size_t{0} + ... + std::size_t{std::is_same_v<Arguments, Keyword>});
}

// True when no positional argument follows a keyword, as the interpreter's grammar requires.
template <class... Arguments>
constexpr bool keywords_last() {
  bool seen = false;
  bool ordered = true;
  for (bool is_keyword : {false, std::is_same_v<Arguments, Keyword>...}) {
    if (is_keyword) seen = true;
    else if (seen) ordered = false;
  }
  return ordered;
}

template <class Argument>
ZEVIZ_ALWAYS_INLINE void add_keyword_name(PyObject* names, Py_ssize_t& index, const Argument& argument) {
  if constexpr (std::is_same_v<Argument, Keyword>) PyTuple_SET_ITEM(names, index++, Py_NewRef(argument.name));
}

// The tuple of keyword names of a call, in order.
template <class... Arguments>
py::object keyword_names(const Arguments&... arguments) {
  PyObject* names = PyTuple_New(static_cast<Py_ssize_t>(keyword_count<Arguments...>()));
  if (!names) throw py::error_already_set();
  Py_ssize_t index = 0;
  (add_keyword_name(names, index, arguments), ...);
  return py::reinterpret_steal<py::object>(names);
}

// Unpacks `value` into `count` new references at `targets`, or raises leaving none (see unpack).
void unpack_into(PyObject* value, PyObject** targets, Py_ssize_t count);

// module.name(args...) for a plain module, args[0] being the module: the function is taken from
// the namespace where the interpreter's lookup ends there, else found by the full lookup.
PyObject* call_module_function(PyObject* module, PyObject* name, PyObject* const* args, size_t count,
                               PyObject* kwnames);

}  // namespace detail

// A new reference from the C API, owned; or the error it set, raised.
ZEVIZ_ALWAYS_INLINE py::object owned(PyObject* result) {
  if (!result) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(result);
}

inline Keyword keyword(const Name& name, py::handle value) { return Keyword{name.ptr(), value.ptr()}; }

// module.name, read as the interpreter reads it: for a plain module and a name its type does not
// define, its lookup ends in the module's namespace, which is then read directly; another kind of
// object, or a missing name with its module __getattr__ and error, takes the full lookup.
py::object module_attribute(py::handle module, const Name& name);

// receiver.name(args...): the attribute is looked up as the interpreter's method call looks it up,
// so a function of the receiver's class is called with the receiver in front instead of through
// a bound method; a plain module's function is taken from its namespace (see module_attribute).
template <class... Arguments>
py::object call_method(py::handle receiver, const Name& name, const Arguments&... arguments) {
  static_assert(detail::keywords_last<Arguments...>(), "keyword arguments follow the positional ones");
  PyObject* stack[] = {receiver.ptr(), detail::stack_entry(arguments)...};
  constexpr size_t count = sizeof...(Arguments) - detail::keyword_count<Arguments...>();
  py::object kwnames;
  if constexpr (count != sizeof...(Arguments)) kwnames = detail::keyword_names(arguments...);
  if (Py_IS_TYPE(receiver.ptr(), &PyModule_Type)) {
    return owned(detail::call_module_function(receiver.ptr(), name.ptr(), stack, count, kwnames.ptr()));
  }
  return owned(PyObject_VectorcallMethod(name.ptr(), stack, (1 + count) | PY_VECTORCALL_ARGUMENTS_OFFSET,
                                         kwnames.ptr()));
}

// callable(args...); the slot in front of the arguments lets a bound method put its instance there.
template <class... Arguments>
py::object call(py::handle callable, const Arguments&... arguments) {
  static_assert(detail::keywords_last<Arguments...>(), "keyword arguments follow the positional ones");
  PyObject* stack[] = {nullptr, detail::stack_entry(arguments)...};
  constexpr size_t count = sizeof...(Arguments) - detail::keyword_count<Arguments...>();
  py::object kwnames;
  if constexpr (count != sizeof...(Arguments)) kwnames = detail::keyword_names(arguments...);
  return owned(PyObject_Vectorcall(callable.ptr(), stack + 1, count | PY_VECTORCALL_ARGUMENTS_OFFSET,
                                   kwnames.ptr()));
}

// a + b, a - b, a * b, a / b, a // b, a % b, a & b, a | b, a >> b, -a and ~a
inline py::object add(py::handle a, py::handle b) { return owned(PyNumber_Add(a.ptr(), b.ptr())); }
inline py::object subtract(py::handle a, py::handle b) { return owned(PyNumber_Subtract(a.ptr(), b.ptr())); }
inline py::object multiply(py::handle a, py::handle b) { return owned(PyNumber_Multiply(a.ptr(), b.ptr())); }
inline py::object divide(py::handle a, py::handle b) { return owned(PyNumber_TrueDivide(a.ptr(), b.ptr())); }
inline py::object floor_divide(py::handle a, py::handle b) {
  return owned(PyNumber_FloorDivide(a.ptr(), b.ptr()));
}
inline py::object remainder(py::handle a, py::handle b) { return owned(PyNumber_Remainder(a.ptr(), b.ptr())); }
inline py::object bit_and(py::handle a, py::handle b) { return owned(PyNumber_And(a.ptr(), b.ptr())); }
inline py::object bit_or(py::handle a, py::handle b) { return owned(PyNumber_Or(a.ptr(), b.ptr())); }
inline py::object shift_right(py::handle a, py::handle b) { return owned(PyNumber_Rshift(a.ptr(), b.ptr())); }
inline py::object negative(py::handle a) { return owned(PyNumber_Negative(a.ptr())); }
inline py::object invert(py::handle a) { return owned(PyNumber_Invert(a.ptr())); }

// The value of the augmented assignments `a |= b` and `a &= b`, for the body to store back.
inline py::object in_place_or(py::handle a, py::handle b) { return owned(PyNumber_InPlaceOr(a.ptr(), b.ptr())); }
inline py::object in_place_and(py::handle a, py::handle b) { return owned(PyNumber_InPlaceAnd(a.ptr(), b.ptr())); }

// `if value:`, with an error of the truth test raised.
ZEVIZ_ALWAYS_INLINE bool truth(py::handle value) {
  // The interpreter's own shortcut for the commonest values.
  if (value.ptr() == Py_True) return true;
  if (value.ptr() == Py_False || value.ptr() == Py_None) return false;
#if PY_VERSION_HEX < 0x030C0000
  // Handles are integers; under 3.11 an int is zero exactly when it has no digits.
  if (PyLong_CheckExact(value.ptr())) return Py_SIZE(value.ptr()) != 0;
#endif
  const int result = PyObject_IsTrue(value.ptr());
  if (result < 0) throw py::error_already_set();
  return result != 0;
}

// `a <op> b` (op one of Py_LT ... Py_GE) as a value, and as a condition: the comparison's result,
// then its truth, as an `if` takes them.
inline py::object compare(py::handle a, py::handle b, int op) {
  return owned(PyObject_RichCompare(a.ptr(), b.ptr(), op));
}
inline bool holds(py::handle a, py::handle b, int op) { return truth(compare(a, b, op)); }

namespace detail {
// 1 or 0 for two ints of at most one digit (under 2**30 in magnitude: messages, codes, small
// handles), compared in place as the interpreter's own specialised comparison does; -1 for any
// other pair, which its own __eq__ or __ne__ must answer.
ZEVIZ_ALWAYS_INLINE int small_ints_equal(PyObject* x, PyObject* y) {
#if PY_VERSION_HEX >= 0x030B0000 && PY_VERSION_HEX < 0x030C0000
  if (PyLong_CheckExact(x) && PyLong_CheckExact(y)) {
    const Py_ssize_t size = Py_SIZE(x);
    if (size >= -1 && size <= 1 && Py_SIZE(y) >= -1 && Py_SIZE(y) <= 1) {
      return size == Py_SIZE(y) &&
             (size == 0 || reinterpret_cast<PyLongObject*>(x)->ob_digit[0] ==
                               reinterpret_cast<PyLongObject*>(y)->ob_digit[0]);
    }
  }
#else
  (void)x;
  (void)y;
#endif
  return -1;
}
}  // namespace detail

// `a == b` and `a != b` as conditions (a status test is `not_equal(hr, N.zero)`). Anything but
// two small ints is asked by its __eq__ or __ne__, even when compared with itself (pybind11's
// equal() answers true for that without asking), and the answer is tested for truth.
ZEVIZ_ALWAYS_INLINE bool equal(py::handle a, py::handle b) {
  const int same = detail::small_ints_equal(a.ptr(), b.ptr());
  if (same >= 0) return same != 0;
  return holds(a, b, Py_EQ);
}
ZEVIZ_ALWAYS_INLINE bool not_equal(py::handle a, py::handle b) {
  const int same = detail::small_ints_equal(a.ptr(), b.ptr());
  if (same >= 0) return same == 0;
  return holds(a, b, Py_NE);
}

// `item in container`
inline bool contains(py::handle container, py::handle item) {
  const int found = PySequence_Contains(container.ptr(), item.ptr());
  if (found < 0) throw py::error_already_set();
  return found != 0;
}

// The tuple display `(a, b, ...)` of values already evaluated, in order.
template <class... Items>
py::tuple tuple_of(const Items&... items) {
  PyObject* made = PyTuple_Pack(sizeof...(Items), detail::stack_entry(items)...);
  if (!made) throw py::error_already_set();
  return py::reinterpret_steal<py::tuple>(made);
}

// `a, b, c = value` for N names, as the interpreter unpacks: `value` is iterated for N items and
// asked for one more, so an endless or failing tail is never read past that. Too few items raise
// ValueError "not enough values to unpack (expected N, got n)", a further one "too many values to
// unpack (expected N)", a value that cannot be iterated TypeError "cannot unpack non-iterable
// <type> object"; an error of the iteration itself passes unchanged.
template <std::size_t N>
std::array<py::object, N> unpack(py::handle value) {
  static_assert(N > 0, "an unpacking names at least one target");
  PyObject* items[N];
  detail::unpack_into(value.ptr(), items, static_cast<Py_ssize_t>(N));
  std::array<py::object, N> names;
  for (std::size_t i = 0; i < N; ++i) names[i] = py::reinterpret_steal<py::object>(items[i]);
  return names;
}

// `a or b`: `a` when it is true, else `b`, which may be given as a callable that makes it, so
// that it is evaluated only then.
template <class Other>
py::object either(py::handle a, const Other& b) {
  if (truth(a)) return py::reinterpret_borrow<py::object>(a);
  if constexpr (std::is_base_of_v<py::detail::pyobject_tag, Other>) {
    return py::reinterpret_borrow<py::object>(detail::stack_entry(b));
  } else {
    return b();
  }
}

// True or False as a method's result.
inline py::object boolean(bool value) { return py::bool_(value); }

// int(value)
inline py::object integer(py::handle value) { return owned(PyNumber_Long(value.ptr())); }

// getattr(object, name, default): only an AttributeError gives the default.
inline py::object getattr(py::handle object, py::handle name, py::handle fallback) {
  PyObject* value = PyObject_GetAttr(object.ptr(), name.ptr());
  if (value) return py::reinterpret_steal<py::object>(value);
  if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw py::error_already_set();
  PyErr_Clear();
  return py::reinterpret_borrow<py::object>(fallback);
}

}  // namespace zeviz
