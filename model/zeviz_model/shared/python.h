// The interpreter's API and pybind11's object layer, configured the one way the frame uses them.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

// A branch the hot path almost never takes.
#if defined(__GNUC__) || defined(__clang__)
#define ZEVIZ_UNLIKELY(condition) __builtin_expect(!!(condition), 0)
#else
#define ZEVIZ_UNLIKELY(condition) (condition)
#endif

// Small helpers that every method body runs through, kept out of the call chain.
#if defined(__GNUC__) || defined(__clang__)
#define ZEVIZ_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define ZEVIZ_ALWAYS_INLINE inline
#endif

#include <atomic>

// Daemon threads at interpreter exit. While the interpreter finalises, it ends a daemon thread
// that asks for the interpreter lock (back from a system call, or switching threads in Python
// code). On Windows the thread then ends without running anything more of its own. On glibc it
// ends by a forced unwind through every C++ frame above it: a destructor there would release
// references with no lock to hold, and a handler that swallows the unwind aborts the process.
// So such a thread stops at the first frame of the modules that the unwind reaches, in a
// destructor, before any handler, and waits there, running nothing more, until the process
// ends, as CPython 3.14 makes such a thread wait itself.
namespace zeviz {

// Registers, once per module, the atexit callback that sets `interpreter_closing`: the callbacks
// are the last thing the interpreter runs before it finalises (thread_end.cpp).
void watch_for_interpreter_exit();

#if defined(__GLIBC__)
extern std::atomic<bool> interpreter_closing;

// Waits for the process to end if the interpreter is ending this thread (thread_end.cpp).
[[gnu::cold, gnu::noinline]] void stop_if_ended();

// Until the interpreter begins to close, one load answers: every reference released runs this.
ZEVIZ_ALWAYS_INLINE void stop_if_thread_ending() {
  if (ZEVIZ_UNLIKELY(interpreter_closing.load(std::memory_order_relaxed))) stop_if_ended();
}
#else
inline void stop_if_thread_ending() {}
#endif

// The first thing in a try block that has a catch (...): a thread that is being ended stops in
// its destructor, before a handler could take the unwind for an error.
struct StopAtThreadEnd {
  ~StopAtThreadEnd() { stop_if_thread_ending(); }
};

}  // namespace zeviz

// Without this, the first py::error_already_set that is destroyed sets up pybind11's internal
// state in `builtins`; the frame uses only the object layer.
#ifndef PYBIND11_SIMPLE_GIL_MANAGEMENT
#define PYBIND11_SIMPLE_GIL_MANAGEMENT
#endif
#if defined(__GLIBC__)
// pybind11's destructors release references and take the lock through these two; on a thread
// that is being ended they wait instead. The interpreter's own definitions come back below.
namespace zeviz::detail {
ZEVIZ_ALWAYS_INLINE void release_reference(PyObject* object) {
  if (!object) return;
  stop_if_thread_ending();
  Py_DECREF(object);
}
inline PyGILState_STATE take_lock() {
  stop_if_thread_ending();
  return PyGILState_Ensure();
}
}  // namespace zeviz::detail
#pragma push_macro("Py_XDECREF")
#pragma push_macro("PyGILState_Ensure")
#undef Py_XDECREF
#define Py_XDECREF(object) ::zeviz::detail::release_reference(_PyObject_CAST(object))
#define PyGILState_Ensure() ::zeviz::detail::take_lock()
#endif
#include <pybind11/pybind11.h>
#if defined(__GLIBC__)
#pragma pop_macro("PyGILState_Ensure")
#pragma pop_macro("Py_XDECREF")
#endif

namespace py = pybind11;
