// Calls, arithmetic, comparisons, membership, counted loops and tuple unpacking of method bodies,
// made the way the interpreter's own bytecode makes them: arguments on the stack, no argument
// tuple or bound method of our own, and every name still looked up at the moment of use.
#pragma once

#include "constants.h"
#include "python.h"

#include <array>
#include <cstddef>
#include <optional>
#include <type_traits>

namespace zeviz {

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

// Unpacks `value` into `count` new references at `targets`, or raises leaving none (see unpack).
void unpack_into(PyObject* value, PyObject** targets, Py_ssize_t count);

// module.name(args...) for a plain module, args[0] being the module: the function is taken from
// the namespace where the interpreter's lookup ends there, else found by the full lookup.
PyObject* call_module_function(PyObject* module, PyObject* name, PyObject* const* args, size_t count);

}  // namespace detail

// A new reference from the C API, owned; or the error it set, raised.
ZEVIZ_ALWAYS_INLINE py::object owned(PyObject* result) {
  if (!result) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(result);
}

// module.name, read as the interpreter reads it: for a plain module and a name its type does not
// define, its lookup ends in the module's namespace, which is then read directly; another kind of
// object, or a missing name with its module __getattr__ and error, takes the full lookup.
py::object module_attribute(py::handle module, const Name& name);

// receiver.name(args...): the attribute is looked up as the interpreter's method call looks it up,
// so a function of the receiver's class is called with the receiver in front instead of through
// a bound method; a plain module's function is taken from its namespace (see module_attribute).
template <class... Arguments>
py::object call_method(py::handle receiver, const Name& name, const Arguments&... arguments) {
  PyObject* stack[] = {receiver.ptr(), detail::stack_entry(arguments)...};
  constexpr size_t count = sizeof...(Arguments);
  if (Py_IS_TYPE(receiver.ptr(), &PyModule_Type)) {
    return owned(detail::call_module_function(receiver.ptr(), name.ptr(), stack, count));
  }
  return owned(PyObject_VectorcallMethod(name.ptr(), stack, (1 + count) | PY_VECTORCALL_ARGUMENTS_OFFSET,
                                         nullptr));
}

// callable(args...); the slot in front of the arguments lets a bound method put its instance there.
template <class... Arguments>
py::object call(py::handle callable, const Arguments&... arguments) {
  PyObject* stack[] = {nullptr, detail::stack_entry(arguments)...};
  return owned(PyObject_Vectorcall(
      callable.ptr(), stack + 1, sizeof...(Arguments) | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr));
}

// a + b, a - b, a * b, a / b and a // b
inline py::object add(py::handle a, py::handle b) { return owned(PyNumber_Add(a.ptr(), b.ptr())); }
inline py::object subtract(py::handle a, py::handle b) { return owned(PyNumber_Subtract(a.ptr(), b.ptr())); }
inline py::object multiply(py::handle a, py::handle b) { return owned(PyNumber_Multiply(a.ptr(), b.ptr())); }
inline py::object divide(py::handle a, py::handle b) { return owned(PyNumber_TrueDivide(a.ptr(), b.ptr())); }
inline py::object floor_divide(py::handle a, py::handle b) {
  return owned(PyNumber_FloorDivide(a.ptr(), b.ptr()));
}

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

// `a <op> b` as a condition (op one of Py_LT ... Py_GE): the comparison's result, then its truth,
// as an `if` takes them.
inline bool holds(py::handle a, py::handle b, int op) {
  return truth(owned(PyObject_RichCompare(a.ptr(), b.ptr(), op)));
}

// `a == b` as a condition. Two ints of at most one digit (under 2**30 in magnitude: messages,
// codes, small handles) are compared in place, as the interpreter's own specialised comparison
// does; anything else is asked by its __eq__, even when compared with itself (pybind11's
// equal() answers true for that without asking), and the answer is tested for truth.
ZEVIZ_ALWAYS_INLINE bool equal(py::handle a, py::handle b) {
#if PY_VERSION_HEX >= 0x030B0000 && PY_VERSION_HEX < 0x030C0000
  PyObject* x = a.ptr();
  PyObject* y = b.ptr();
  if (PyLong_CheckExact(x) && PyLong_CheckExact(y)) {
    const Py_ssize_t size = Py_SIZE(x);
    if (size >= -1 && size <= 1 && Py_SIZE(y) >= -1 && Py_SIZE(y) <= 1) {
      return size == Py_SIZE(y) &&
             (size == 0 || reinterpret_cast<PyLongObject*>(x)->ob_digit[0] ==
                               reinterpret_cast<PyLongObject*>(y)->ob_digit[0]);
    }
  }
#endif
  return holds(a, b, Py_EQ);
}

// `item in container`
inline bool contains(py::handle container, py::handle item) {
  const int found = PySequence_Contains(container.ptr(), item.ptr());
  if (found < 0) throw py::error_already_set();
  return found != 0;
}

// `for i in range(stop):` over the module's bound `range`. When that is the builtin range and
// `stop` an int, the loop counts in C, handing out the same int objects the range would; any
// other binding is called and iterated as the interpreter would.
class RangeLoop {
 public:
  RangeLoop(py::handle range, py::handle stop) {
    long count = 0;
    if (range.ptr() == reinterpret_cast<PyObject*>(&PyRange_Type) && PyLong_CheckExact(stop.ptr())) {
      int overflow = 0;
      count = PyLong_AsLongAndOverflow(stop.ptr(), &overflow);
      if (count == -1 && PyErr_Occurred()) throw py::error_already_set();
      if (overflow == 0) {
        stop_ = count;
        return;
      }
    }
    generic_ = py::iter(range(stop));
  }

  class iterator {
   public:
    explicit iterator(RangeLoop* loop) : loop_(loop) { advance(); }
    iterator() = default;
    py::handle operator*() const { return current_; }
    iterator& operator++() {
      advance();
      return *this;
    }
    bool operator!=(const iterator& other) const { return loop_ != other.loop_; }

   private:
    void advance() {
      if (loop_->generic_) {
        PyObject* next = PyIter_Next(loop_->generic_->ptr());
        if (!next && PyErr_Occurred()) throw py::error_already_set();
        current_ = py::reinterpret_steal<py::object>(next);
      } else if (loop_->next_ < loop_->stop_) {
        current_ = owned(PyLong_FromLong(loop_->next_++));
      } else {
        current_ = py::object();
      }
      if (!current_) loop_ = nullptr;
    }
    RangeLoop* loop_ = nullptr;
    py::object current_;
  };

  iterator begin() { return iterator(this); }
  iterator end() { return iterator(); }

 private:
  long next_ = 0;
  long stop_ = 0;
  std::optional<py::iterator> generic_;
};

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

}  // namespace zeviz
