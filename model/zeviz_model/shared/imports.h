// Import statements that a method body runs, which bind their result to a local name rather than
// in the module's namespace (the body's own imports are Module::import and Module::import_from).
// Each runs as the interpreter's statement does: it calls the `__import__` of the module's
// builtins, so that an import hook put in its place is asked, with the module's namespace as
// globals, the statement's locals (None in a method body; the namespace in the module body) and
// level 0.
#pragma once

#include "frame.h"

namespace zeviz {

// import <module_name>; the module.
py::object import_module(const Module& m, const Name& module_name, py::handle locals = py::none());

// from <package> import <name>; the value, or ImportError "cannot import name '<name>'".
py::object import_name(const Module& m, const Name& package, const Name& name, py::handle locals = py::none());

}  // namespace zeviz
