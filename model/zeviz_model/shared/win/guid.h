// The platform's 16-byte identifier record (GUID) and its filling from identifier text, for every
// module that passes identifiers to the system.
#pragma once

#include "python.h"

namespace zeviz {

// [("Data1", wintypes.DWORD), ("Data2", wintypes.WORD), ("Data3", wintypes.WORD),
//  ("Data4", ctypes.c_ubyte * 8)]: the _fields_ a module declares its GUID record with. The last
// group is eight unsigned bytes, as the platform defines it (wintypes.BYTE is signed).
py::list guid_fields(py::handle ctypes, py::handle wintypes);

// A fresh `record_type()` holding the identifier `text`:
//     g = record_type(); ctypes.memmove(ctypes.byref(g), uuid.UUID(text).bytes_le, 16)
// uuid.UUID's parsing decides what is well formed; what it refuses raises ValueError (TypeError
// or AttributeError for what is not a text), before any record is made.
py::object guid_from_text(py::handle ctypes, py::handle uuid, py::handle record_type, py::handle text);

}  // namespace zeviz
