// Shortcut targets through the shell's link object, and identifier records for its classes and
// interfaces.
#include "errand.h"

#include "guid.h"
#include "imports.h"

namespace errand {

// @staticmethod
// def _guid(text):
//     import uuid
//     class GUID(ctypes.Structure):
//         _fields_ = [("Data1", wintypes.DWORD), ("Data2", wintypes.WORD), ("Data3", wintypes.WORD),
//                     ("Data4", ctypes.c_ubyte * 8)]
//     g = GUID()
//     ctypes.memmove(ctypes.byref(g), uuid.UUID(text).bytes_le, 16)
//     return g
//
// The record type is made for each call and is named in no pointer type, so it goes with the
// record it was made for.
py::object guid(py::handle text) {
  py::object uuid = zeviz::import_module(M, N.uuid);
  py::object ctypes = M.global(N.ctypes);
  py::object wintypes = M.global(N.wintypes);
  py::object GUID = M.make_class(N.GUID, "Errand._guid.<locals>.GUID", py::make_tuple(ctypes.attr(N.Structure)),
                                 [&](py::handle ns) { ns[N._fields_] = zeviz::guid_fields(ctypes, wintypes); });
  return zeviz::guid_from_text(ctypes, uuid, GUID, text);
}

}  // namespace errand
