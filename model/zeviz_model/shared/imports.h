// Import statements that a method body runs, which bind their result to a local name rather than
// in the module's namespace (the body's own imports are Module::import and Module::import_from).
#pragma once

#include "frame.h"

namespace zeviz {

// import <module_name>, run with the module's namespace as globals; the module.
py::object import_module(const Module& m, const Name& module_name);

// from <package> import <name>; the value, or ImportError "cannot import name '<name>'".
py::object import_name(const Module& m, const Name& package, const Name& name);

}  // namespace zeviz
