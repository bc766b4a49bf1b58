// Calls into COM objects through their interface tables, and their release, for every module
// that holds interface pointers. The table's address is the object's first pointer-sized word;
// entry n is the pointer-sized word n of the table. Calls use the platform's calling convention
// for interface methods (WINFUNCTYPE), with the interface pointer first.
#pragma once

#include "python.h"

namespace zeviz {

// The address that an interface pointer holds: `ptr` is an integer address or a pointer holder
// (a ctypes.c_void_p), None passing as NULL; None when it is NULL. Anything else raises TypeError, so that no text or
// record is ever taken for an object's address.
py::object interface_address(py::handle ctypes, py::handle ptr);

// _vcall(ptr, index, argtypes, *args):
//     vtbl = ctypes.c_void_p.from_address(address of ptr).value
//     fn = ctypes.WINFUNCTYPE(ctypes.c_int, ctypes.c_void_p, *argtypes)(vtbl entry `index`)
//     return fn(ptr, *args)
// A NULL `ptr` raises ValueError before anything is read or called, as does a NULL table or entry.
// The status comes back unchanged, as an integer (0 S_OK, 1 S_FALSE, negative for a failure); an
// argument that does not fit its type raises the layer's ArgumentError without a call. A pointer
// argument is best declared ctypes.c_void_p and given as ctypes.byref(record): a record type
// named through POINTER() stays in ctypes' pointer-type cache for the life of the process.
py::object interface_call(py::handle ctypes, py::handle ptr, py::handle index, py::handle argtypes,
                          py::handle args);

// Releases each interface pointer of `ptrs` (a sequence of pointer holders) once, through entry 2
// (Release), in the order given (newest first is the caller's choice). A false holder, or one
// whose value is NULL, is skipped; an error of the `Exception` family raised by one release is
// dropped and the rest are still released; other errors (interrupts, exits) pass on, leaving the
// rest unreleased. The returned counts are not read, and AddRef is never called. An error in
// taking a holder's truth or value passes to the caller: a true integer has no value and so
// raises AttributeError, never being taken for an address.
void release_interfaces(py::handle ctypes, py::handle ptrs);

}  // namespace zeviz
