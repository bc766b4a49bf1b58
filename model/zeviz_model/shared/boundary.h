// The edge between C++ and the interpreter: no C++ exception may cross a C entry point (a method
// call, a module step), so each one becomes the interpreter error its caller expects.
#pragma once

#include "python.h"

#include <exception>
#include <new>

namespace zeviz {

// Called while a C++ exception is being handled: a pybind11 error (a failed conversion, or a
// `py::value_error` and its kin) or a failed allocation is raised again as the Python error it
// stands for, a py::error_already_set; any other exception is a fault of the frame and passes on
// as it is.
[[noreturn]] inline void rethrow_as_python_error() {
  try {
    throw;
  } catch (const py::builtin_exception& error) {
    error.set_error();
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  }
  throw py::error_already_set();
}

// Runs `body` (returning py::object) and hands back a new reference, or nullptr with an error set.
template <class Body>
PyObject* error_boundary(Body&& body) noexcept {
  try {
    const StopAtThreadEnd stop;
    return body().release().ptr();
  } catch (py::error_already_set& error) {  // first: a broad catch would mask the real error
    error.restore();
  } catch (const py::builtin_exception& error) {
    error.set_error();
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& error) {
    PyErr_SetString(PyExc_SystemError, error.what());
  } catch (...) {
    PyErr_SetString(PyExc_SystemError, "unknown C++ exception in a method body");
  }
  return nullptr;
}

// The same for steps that report 0 or -1.
template <class Body>
int status_boundary(Body&& body) noexcept {
  PyObject* done = error_boundary([&]() -> py::object {
    body();
    return py::none();
  });
  if (!done) return -1;
  Py_DECREF(done);
  return 0;
}

}  // namespace zeviz
