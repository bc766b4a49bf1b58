// The module frame that every module of the package shares, as a module's own header includes
// it. A module supplies only its tables (constants, methods, inner functions, shared-variable
// records) and its body; the frame loads it and makes its methods behave as the interpreter's own
// functions.
#pragma once

#include "boundary.h"
#include "constants.h"
#include "expressions.h"
#include "guards.h"
#include "loops.h"
#include "method_table.h"
#include "module.h"
#include "python.h"
