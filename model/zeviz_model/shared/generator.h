// Generator expressions inside method bodies: `(<value> for v in <source> if <test>)`, run lazily
// by the one who iterates. The generator never leaves the method that makes it, so it is a plain
// iterator object; an error while it runs gets the traceback entry `running_name` (such as
// "genexpr") in the module's file, with the module's namespace as globals.
#pragma once

#include "frame.h"

namespace zeviz {

// One step over an item of the source: true with `out` set yields it; false skips the item.
// `scope` is the enclosing call's record of shared variables.
using GeneratorStep = bool (*)(const Scope& scope, py::handle item, py::object& out);

py::object make_generator(const Module& m, const char* running_name, py::handle source, const Scope& scope,
                          GeneratorStep step);

// The same for a generator expression that shares no variables with its method: `scope` in the
// step holds no record.
py::object make_generator(const Module& m, const char* running_name, py::handle source, GeneratorStep step);

}  // namespace zeviz
