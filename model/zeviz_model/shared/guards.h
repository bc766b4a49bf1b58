// Guarded and clean-up stretches of method bodies, the C++ form of
//   try: <stretch> except Exception: <neutral result>       and       try: ... finally: ...
#pragma once

#include "boundary.h"
#include "python.h"

#include <optional>
#include <type_traits>

namespace zeviz {

// True for an error of the `Exception` family: the errors a guard drops.
inline bool is_ordinary(const py::error_already_set& error) {
  return error.matches(PyExc_Exception);
}

namespace detail {

// The interpreter's "exception being handled" is `error` while `stretch` runs, as it is in the
// body of a `finally` clause that an error entered: whatever the stretch raises gets `error` as
// its __context__ from the interpreter itself, and a Python error made from a C++ exception of the
// stretch is made before the previous state comes back.
template <class Stretch>
void while_handling(const py::error_already_set& error, Stretch& stretch) {
#if PY_VERSION_HEX >= 0x030B0000 && PY_VERSION_HEX < 0x030C0000
  _PyErr_StackItem* handled = PyThreadState_Get()->exc_info;
  PyObject* previous = handled->exc_value;  // owned by the thread state, handed back below
  handled->exc_value = Py_NewRef(error.value().ptr());
  auto restore = [&] { Py_XSETREF(handled->exc_value, previous); };
#else
  PyObject* previous = PyErr_GetHandledException();
  PyErr_SetHandledException(error.value().ptr());
  auto restore = [&] {
    PyErr_SetHandledException(previous);
    Py_XDECREF(previous);
  };
#endif
  try {
    try {
      const StopAtThreadEnd stop;
      stretch();
    } catch (...) {
      rethrow_as_python_error();
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

}  // namespace detail

// Runs `stretch`; an ordinary error is discarded without chaining, traceback or log, and the
// neutral result (a value, or made by calling `neutral`) is returned instead. A C++ exception
// that stands for a Python error is judged as that error. Interrupts, exits and the rest pass on
// unchanged. The exception the interpreter is handling meanwhile is never touched.
template <class Stretch, class Neutral>
ZEVIZ_ALWAYS_INLINE auto guarded(Stretch&& stretch, Neutral&& neutral) -> decltype(stretch()) {
  try {
    const StopAtThreadEnd stop;
    return stretch();
  } catch (py::error_already_set& error) {
    if (!is_ordinary(error)) throw;
  } catch (...) {
    try {
      rethrow_as_python_error();
    } catch (py::error_already_set& error) {
      if (!is_ordinary(error)) throw;
    }
  }
  if constexpr (std::is_invocable_v<Neutral>) {
    return neutral();
  } else {
    return neutral;
  }
}

// try: <stretch>  except Exception: pass
template <class Stretch>
void quietly(Stretch&& stretch) {
  guarded([&] { stretch(); }, [] {});
}

// Runs `steps`, then `cleanup` on every way out. A pending error is held aside while the clean-up
// runs and raised again after it; an error of the clean-up replaces it and carries it as its
// __context__.
template <class Steps, class Cleanup>
auto with_cleanup(Steps&& steps, Cleanup&& cleanup) -> decltype(steps()) {
  auto protected_steps = [&]() -> decltype(steps()) {
    try {
      const StopAtThreadEnd stop;
      return steps();
    } catch (...) {
      std::optional<py::error_already_set> held;
      try {
        rethrow_as_python_error();
      } catch (py::error_already_set& error) {
        held.emplace(std::move(error));
      } catch (...) {
        cleanup();  // a fault of the frame, not a Python error: nothing to chain
        throw;
      }
      detail::while_handling(*held, cleanup);
      throw std::move(*held);
    }
  };
  if constexpr (std::is_void_v<decltype(steps())>) {
    protected_steps();
    cleanup();
  } else {
    auto result = protected_steps();
    cleanup();
    return result;
  }
}

}  // namespace zeviz
