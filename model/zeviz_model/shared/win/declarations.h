// Declaring the types of a bound system function and the fields of a platform record, the two
// statements every module's constructor is mostly made of.
#pragma once

#include "python.h"

#include <initializer_list>
#include <utility>

namespace zeviz {

// ctypes.WinDLL(library, use_last_error=True): a system library bound as every module binds it
py::object bind_library(py::handle ctypes, py::handle library);

// function.restype = result; function.argtypes = [args...]
void declare(py::handle function, py::handle result, std::initializer_list<py::handle> args);
// function.argtypes = [args...], the result left at the layer's default
void declare_args(py::handle function, std::initializer_list<py::handle> args);

// [(name, type), ...] for a record's _fields_
py::list fields(std::initializer_list<std::pair<py::handle, py::handle>> layout);

}  // namespace zeviz
