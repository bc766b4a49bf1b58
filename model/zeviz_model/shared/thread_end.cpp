// The frame's watch for the interpreter's exit, which daemon threads inside the modules wait out
// (python.h). Only glibc ends such a thread by unwinding it; elsewhere there is nothing to watch.
#include "python.h"

#include <unistd.h>

namespace zeviz {

#if defined(__GLIBC__)
std::atomic<bool> interpreter_closing{false};

namespace {

PyObject* note_closing(PyObject*, PyObject*) {
  interpreter_closing = true;
  Py_RETURN_NONE;
}

PyMethodDef note_closing_definition = {"note_closing", note_closing, METH_NOARGS, nullptr};

}  // namespace

// The interpreter is ending this thread when it finalises, or has finished, and this thread,
// unlike every thread that runs a method, does not hold the interpreter lock. Once it has
// finished, no thread has a state of its own and PyGILState_Check() answers yes to every one.
void stop_if_ended() {
  if (!Py_IsInitialized() && (!PyGILState_GetThisThreadState() || !PyGILState_Check())) {
    for (;;) pause();
  }
}

void watch_for_interpreter_exit() {
  static bool watching = false;
  if (watching) return;
  // Through the import system itself: an import hook of the application has no say in this.
  py::object atexit = py::reinterpret_steal<py::object>(
      PyImport_ImportModuleLevel("atexit", nullptr, nullptr, nullptr, 0));
  py::object callback =
      py::reinterpret_steal<py::object>(PyCFunction_New(&note_closing_definition, nullptr));
  if (!atexit || !callback) throw py::error_already_set();
  atexit.attr("register")(callback);
  watching = true;
}
#else
void watch_for_interpreter_exit() {}
#endif

}  // namespace zeviz
