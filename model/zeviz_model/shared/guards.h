// Guarded and clean-up stretches of method bodies, the C++ form of
//   try: <stretch> except Exception: <neutral result>       and       try: ... finally: ...
#pragma once

#include "python.h"

#include <type_traits>

namespace zeviz {

// True for an error of the `Exception` family: the errors a guard drops.
inline bool is_ordinary(const py::error_already_set& error) {
  return error.matches(PyExc_Exception);
}

// Runs `stretch`; an ordinary error is discarded without chaining, traceback or log, and
// the neutral result (a value, or made by calling `neutral`) is returned instead. Interrupts, exits and the rest pass on unchanged. The
// exception the interpreter is handling meanwhile is never touched.
template <class Stretch, class Neutral>
ZEVIZ_ALWAYS_INLINE auto guarded(Stretch&& stretch, Neutral&& neutral) -> decltype(stretch()) {
  try {
    return stretch();
  } catch (py::error_already_set& error) {
    if (!is_ordinary(error)) throw;
  }
  if constexpr (std::is_invocable_v<Neutral>) {
    return neutral();
  } else {
    return neutral;
  }
}

// Runs `steps`, then `cleanup` on every way out. A pending error is held aside while the clean-up
// runs and raised again after it; an error of the clean-up replaces it.
template <class Steps, class Cleanup>
auto with_cleanup(Steps&& steps, Cleanup&& cleanup) -> decltype(steps()) {
  auto protected_steps = [&]() -> decltype(steps()) {
    try {
      return steps();
    } catch (...) {
      cleanup();
      throw;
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
