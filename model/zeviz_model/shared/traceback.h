// Code objects (for introspection and for traceback entries) and the traceback entries themselves.
#pragma once

#include "python.h"

namespace zeviz {

// A code object that holds no executable code of its own: `varnames` (parameters first), `nparams`
// of them parameters, with the flags of a function's optimised locals. Its one instruction and
// one-entry line table keep traceback formatting working. With `star_args` the name after the
// parameters is a `*args` parameter.
PyObject* make_code(const char* name, PyObject* file_name, int nparams, PyObject* varnames,
                    int first_line, bool star_args = false);

// Adds an entry for `code` with `globals` as the frame's globals to the error that is set,
// leaving the error itself as it was.
void add_traceback_entry(PyObject* code, PyObject* globals);

}  // namespace zeviz
