// The platform's 16-byte identifier record (GUID) and its filling from identifier text, for every
// module that passes identifiers to the system.
#pragma once

#include "python.h"

namespace zeviz {

// [("Data1", DWORD), ("Data2", WORD), ("Data3", WORD), ("Data4", BYTE * 8)] from `wintypes`: the
// _fields_ a module declares its GUID record with.
py::list guid_fields(py::handle wintypes);

// A fresh `record_type()` holding the identifier `text`:
//     g = record_type(); ctypes.memmove(ctypes.byref(g), uuid.UUID(text).bytes_le, 16)
// uuid.UUID's parsing decides what is well formed; what it refuses raises ValueError (TypeError
// or AttributeError for what is not a text), before any record is made.
py::object guid_from_text(py::handle ctypes, py::handle uuid, py::handle record_type, py::handle text);

}  // namespace zeviz
