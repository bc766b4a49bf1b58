#include "traceback.h"

#include <frameobject.h>

namespace zeviz {
namespace {

// RESUME 0; RAISE_VARARGS 0: never run, but a code object without an instruction gets line -1 in
// tracebacks, and formatting those fails.
constexpr unsigned char kBody[] = {151, 0, 130, 0};
// One line-table entry without columns covering both code units, on the first line.
constexpr unsigned char kLineTable[] = {0x80 | (13 << 3) | 1, 0};

}  // namespace

PyObject* make_code(const char* name, PyObject* file_name, int nparams, PyObject* varnames,
                    int first_line, bool star_args) {
  py::bytes body(reinterpret_cast<const char*>(kBody), sizeof kBody);
  py::bytes line_table(reinterpret_cast<const char*>(kLineTable), sizeof kLineTable);
  py::str code_name(name);
  py::tuple empty;
  const int nlocals = static_cast<int>(PyTuple_GET_SIZE(varnames));
#if PY_VERSION_HEX >= 0x030C0000
  auto* code = PyUnstable_Code_NewWithPosOnlyArgs(
#else
  auto* code = PyCode_NewWithPosOnlyArgs(
#endif
      nparams, 0, 0, nlocals, 1, CO_OPTIMIZED | CO_NEWLOCALS | (star_args ? CO_VARARGS : 0), body.ptr(), empty.ptr(),
      empty.ptr(), varnames, empty.ptr(), empty.ptr(), file_name, code_name.ptr(),
      code_name.ptr(), first_line, line_table.ptr(), py::bytes().ptr());
  return reinterpret_cast<PyObject*>(code);
}

void add_traceback_entry(PyObject* code, PyObject* globals) {
  PyObject *type, *value, *trace;
  PyErr_Fetch(&type, &value, &trace);
  PyFrameObject* frame =
      PyFrame_New(PyThreadState_Get(), reinterpret_cast<PyCodeObject*>(code), globals, nullptr);
  PyErr_Restore(type, value, trace);  // also drops any error of PyFrame_New
  if (!frame) return;
  PyTraceBack_Here(frame);
  Py_DECREF(frame);
}

}  // namespace zeviz
