/*
 * Sets up ctypes bindings by assigning Python attributes, with the argument types passed on as a
 * newly built list. A full declaration sets the result type, then shares the path that sets
 * arguments alone.
 */
#include "declarations.h"

#include "expressions.h"
#include "frame_names.h"

namespace zeviz {
namespace {

py::list list_of(std::initializer_list<py::handle> items) {
  py::list list(items.size());
  std::size_t i = 0;
  // PyList_SET_ITEM steals a reference, hence inc_ref; the list was created at full length, so
  // every slot exists.
  for (py::handle item : items) {
    PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i++), item.inc_ref().ptr());
  }
  return list;
}

}  // namespace

py::object bind_library(py::handle ctypes, py::handle library) {
  return call(ctypes.attr(frame_names.WinDLL), library, keyword(frame_names.use_last_error, py::handle(Py_True)));
}

void declare(py::handle function, py::handle result, std::initializer_list<py::handle> args) {
  function.attr(frame_names.restype) = result;
  declare_args(function, args);
}

void declare_args(py::handle function, std::initializer_list<py::handle> args) {
  function.attr(frame_names.argtypes) = list_of(args);
}

py::list fields(std::initializer_list<std::pair<py::handle, py::handle>> layout) {
  py::list list;
  for (const auto& [name, type] : layout) list.append(py::make_tuple(name, type));
  return list;
}

}  // namespace zeviz
