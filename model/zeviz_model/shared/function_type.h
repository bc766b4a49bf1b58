// The one function type of the method objects of every module in the process, and the record a
// module keeps for each of its methods.
#pragma once

#include "frame.h"

namespace zeviz {

// What a module fixes for one method or inner function when it loads.
struct MethodRuntime {
  const MethodSpec* spec;
  Invoker invoke;                        // spec->invoke, one load nearer the call
  PyObject* name;
  PyObject* qualname;
  PyObject* globals;                     // the module's namespace
  PyObject* module_name;                 // its dotted name
  PyObject* code;                        // for introspection
  PyObject* entry_code;                  // for traceback entries
  PyObject* names[kMaxVariables];        // parameter names, interned
  PyObject* defaults;                    // fixed at load, or nullptr
  Py_ssize_t nparams;
  Py_ssize_t nrequired;
  bool star_args;                        // the extra positional arguments go to one more parameter
};

// The shared type: made by the first module that loads, found by the others.
PyTypeObject* shared_function_type();

// A new method object of `type` for `runtime`; `scope` is the record of an inner function.
PyObject* new_function(PyTypeObject* type, const MethodRuntime& runtime, PyObject* scope);

}  // namespace zeviz
