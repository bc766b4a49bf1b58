// Shortcut targets through the shell's link object, and identifier records for its classes and
// interfaces.
#include "errand.h"

#include "imports.h"
#include "win/guid.h"
#include "win/interfaces.h"

namespace errand {

using zeviz::call;
using zeviz::call_method;
using zeviz::truth;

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
  py::object GUID = M.make_class(N.GUID, "Errand._guid.<locals>.GUID", zeviz::tuple_of(ctypes.attr(N.Structure)),
                                 [&](py::handle ns) { ns[N._fields_] = zeviz::guid_fields(ctypes, wintypes); });
  return zeviz::guid_from_text(ctypes, uuid, GUID, text);
}

//     def vcall(ptr, index, argtypes, *args):
//         vtbl = ctypes.c_void_p.from_address(ptr.value).value
//         entry = ctypes.c_void_p.from_address(vtbl + 8 * index).value
//         return ctypes.WINFUNCTYPE(ctypes.c_int, ctypes.c_void_p, *argtypes)(entry)(ptr, *args)
py::object shortcut_target_vcall(py::handle ptr, py::handle index, py::handle argtypes, py::handle args) {
  return zeviz::interface_call(M.global(N.ctypes), ptr, index, argtypes, args);
}

// def shortcut_target(self, path):
//     try:
//         key = (os.path.normcase(path), os.path.getmtime(path))
//     except Exception:
//         return ""
//     cache = self.__dict__.setdefault("_lnk_cache", {})
//     if key in cache:
//         return cache[key]
//     target = ""
//     psl, ppf = ctypes.c_void_p(), ctypes.c_void_p()
//     def vcall(ptr, index, argtypes, *args): ...
//     try:
//         try:
//             ole32 = ctypes.windll.ole32
//             ole32["CoInitializeEx"](None, 2)
//             clsid = self._guid("00021401-0000-0000-C000-000000000046")
//             iid_link = self._guid("000214F9-0000-0000-C000-000000000046")
//             iid_file = self._guid("0000010B-0000-0000-C000-000000000046")
//             P = ctypes.c_void_p
//             if (ole32["CoCreateInstance"](ctypes.byref(clsid), None, 1, ctypes.byref(iid_link),
//                                          ctypes.byref(psl)) == 0
//                     and vcall(psl, 0, [P, ctypes.POINTER(P)], ctypes.byref(iid_file), ctypes.byref(ppf)) == 0
//                     and vcall(ppf, 5, [wintypes.LPCWSTR, wintypes.DWORD], os.path.abspath(path), 0) == 0):
//                 buf = ctypes.create_unicode_buffer(1024)
//                 if vcall(psl, 3, [wintypes.LPWSTR, ctypes.c_int, P, wintypes.DWORD], buf, 1024, None, 4) == 0:
//                     target = os.path.expandvars(buf.value)
//         except Exception:
//             target = ""
//     finally:
//         for p in (ppf, psl):
//             if p:
//                 try:
//                     vcall(p, 2, [])
//                 except Exception:
//                     pass
//     if len(cache) > 2000:
//         cache.clear()
//     cache[key] = target
//     return target
//
// The two functions of ole32 are fetched by item, each call its own binding, so that no other
// module's declarations on the shared loader reach these undeclared calls.
py::object shortcut_target(py::handle self, py::handle path) {
  py::object key = zeviz::guarded([&]() -> py::object {
    py::object normcased = call_method(M.os_path(), N.normcase, path);
    py::object mtime = call_method(M.os_path(), N.getmtime, path);
    return zeviz::tuple_of(normcased, mtime);
  }, [] { return py::object(); });
  if (!key) return N.empty.object();
  py::object instance_dict = owned(PyObject_GenericGetDict(self.ptr(), nullptr));
  py::object cache = call_method(instance_dict, N.setdefault, N._lnk_cache, py::dict());
  if (zeviz::contains(cache, key)) return cache[key];
  py::object target = N.empty.object();
  py::object ctypes = M.global(N.ctypes);
  py::object psl = call_method(ctypes, N.c_void_p), ppf = call_method(ctypes, N.c_void_p);
  py::object vcall = M.make_inner(kShortcutVcall);
  zeviz::with_cleanup(
      [&] {
        target = zeviz::guarded([&]() -> py::object {
          py::object ctypes = M.global(N.ctypes);
          py::object wintypes = M.global(N.wintypes);
          auto byref = [&](py::handle record) { return call_method(ctypes, N.byref, record); };
          py::object ole32 = ctypes.attr(N.windll).attr(N.ole32);
          call(ole32[N.CoInitializeEx], py::none(), N.apartment_threaded);
          py::object clsid = call_method(self, N._guid, N.CLSID_ShellLink);
          py::object iid_link = call_method(self, N._guid, N.IID_IShellLinkW);
          py::object iid_file = call_method(self, N._guid, N.IID_IPersistFile);
          py::object P = ctypes.attr(N.c_void_p);
          auto ok = [](py::handle status) { return zeviz::equal(status, N.zero); };
          if (!ok(call(ole32[N.CoCreateInstance], byref(clsid), py::none(), N.inproc_server, byref(iid_link),
                       byref(psl)))) {
            return N.empty.object();
          }
          py::list query_types;
          query_types.append(P);
          query_types.append(call_method(ctypes, N.POINTER, P));
          if (!ok(call(vcall, psl, N.zero, query_types, byref(iid_file), byref(ppf)))) return N.empty.object();
          py::list load_types;
          load_types.append(wintypes.attr(N.LPCWSTR));
          load_types.append(wintypes.attr(N.DWORD));
          py::object absolute = call_method(M.os_path(), N.abspath, path);
          if (!ok(call(vcall, ppf, N.five, load_types, absolute, N.zero))) return N.empty.object();
          py::object buf = call_method(ctypes, N.create_unicode_buffer, N.target_characters);
          py::list path_types;
          path_types.append(wintypes.attr(N.LPWSTR));
          path_types.append(ctypes.attr(N.c_int));
          path_types.append(P);
          path_types.append(wintypes.attr(N.DWORD));
          if (!ok(call(vcall, psl, N.three, path_types, buf, N.target_characters, py::none(), N.four))) {
            return N.empty.object();
          }
          return call_method(M.os_path(), N.expandvars, buf.attr(N.value));
        }, [] { return N.empty.object(); });
      },
      [&] {
        for (py::handle p : {py::handle(ppf), py::handle(psl)}) {
          if (!truth(p)) continue;
          zeviz::quietly([&] { call(vcall, p, N.two, py::list()); });
        }
      });
  if (py::len(cache) > 2000) call_method(cache, N.clear);
  cache[key] = target;
  return target;
}

}  // namespace errand
