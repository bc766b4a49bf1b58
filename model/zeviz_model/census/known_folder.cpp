// The shell's known-folder query: the path of a folder named by identifier text, or "".
#include "census.h"
#include "imports.h"
#include "win/guid.h"
#include "win/per_call_pointers.h"

namespace census {

using zeviz::call;
using zeviz::call_method;
using zeviz::truth;

// def _known_folder(self, guid_text):
//     try:
//         import ctypes
//         from ctypes import wintypes
//         import uuid
//         class GUID(ctypes.Structure):
//             _fields_ = [("Data1", wintypes.DWORD), ("Data2", wintypes.WORD),
//                         ("Data3", wintypes.WORD), ("Data4", ctypes.c_ubyte * 8)]
//         g = GUID()
//         ctypes.memmove(ctypes.byref(g), uuid.UUID(guid_text).bytes_le, 16)
//         out = wintypes.LPWSTR()
//         fn = ctypes.windll.shell32["SHGetKnownFolderPath"]
//         fn.argtypes = [ctypes.POINTER(GUID), wintypes.DWORD, wintypes.HANDLE,
//                        ctypes.POINTER(wintypes.LPWSTR)]
//         try:
//             hr = fn(ctypes.byref(g), 0, None, ctypes.byref(out))
//             path = out.value if hr == 0 else None
//             return path or ""
//         finally:
//             if out:
//                 ctypes.windll.ole32["CoTaskMemFree"](out)
//     except Exception:
//         return ""
//
// The function is fetched by item, not by attribute, so that each call has a binding of its own:
// the loader's cached attribute would share its argtypes (and this call's record type) with every
// other caller. The buffer is freed in a clean-up so that a failure while reading it cannot leak it.
// The record type is made anew by every call, so its pointer type must not stay in ctypes' cache
// after the call; and its last group is eight unsigned bytes, as the platform defines it.
py::object known_folder(py::handle, py::handle guid_text) {
  return zeviz::guarded([&]() -> py::object {
    py::object ctypes = zeviz::import_module(M, N.ctypes);
    py::object wintypes = zeviz::import_name(M, N.ctypes, N.wintypes);
    py::object uuid = zeviz::import_module(M, N.uuid);
    py::object GUID = M.make_class(N.GUID, "CensusTaker._known_folder.<locals>.GUID",
                                   zeviz::tuple_of(ctypes.attr(N.Structure)),
                                   [&](py::handle ns) { ns[N._fields_] = zeviz::guid_fields(ctypes, wintypes); });
    py::object g = zeviz::guid_from_text(ctypes, uuid, GUID, guid_text);
    py::object out = call_method(wintypes, N.LPWSTR);
    py::object fn = ctypes.attr(N.windll).attr(N.shell32)[N.SHGetKnownFolderPath];
    zeviz::PerCallPointers pointer_to_record(ctypes);
    zeviz::declare_args(fn, {pointer_to_record(GUID), wintypes.attr(N.DWORD), wintypes.attr(N.HANDLE),
                             call_method(ctypes, N.POINTER, wintypes.attr(N.LPWSTR))});
    return zeviz::with_cleanup(
        [&]() -> py::object {
          py::object hr = call(fn, call_method(ctypes, N.byref, g), N.zero, py::none(),
                               call_method(ctypes, N.byref, out));
          py::object path = zeviz::equal(hr, N.zero) ? py::object(out.attr(N.value)) : py::object(py::none());
          return truth(path) ? path : N.empty.object();
        },
        [&] {
          if (truth(out)) call(ctypes.attr(N.windll).attr(N.ole32)[N.CoTaskMemFree], out);
        });
  }, [] { return N.empty.object(); });
}

}  // namespace census
