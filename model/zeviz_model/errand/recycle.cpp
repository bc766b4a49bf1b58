// Deleting files and folders to the recycle bin, with one system file operation for the list.
#include "errand.h"

#include "win/per_call_pointers.h"

namespace errand {

using zeviz::call_method;
using zeviz::truth;

// def delete_to_recycle(self, paths, silent=False):
//     paths = [os.path.abspath(p) for p in paths if p and os.path.exists(p)]
//     if not paths:
//         return False
//     class SHFILEOPSTRUCTW(ctypes.Structure):
//         _fields_ = [("hwnd", wintypes.HWND), ("wFunc", wintypes.UINT), ("pFrom", wintypes.LPCWSTR),
//                     ("pTo", wintypes.LPCWSTR), ("fFlags", ctypes.c_ushort),
//                     ("fAnyOperationsAborted", wintypes.BOOL), ("hNameMappings", wintypes.LPVOID),
//                     ("lpszProgressTitle", wintypes.LPCWSTR)]
//     self.s32.SHFileOperationW.restype = ctypes.c_int
//     self.s32.SHFileOperationW.argtypes = [ctypes.POINTER(SHFILEOPSTRUCTW)]
//     buf = ctypes.create_unicode_buffer("\0".join(paths) + "\0\0")
//     op = SHFILEOPSTRUCTW()
//     op.hwnd = None
//     op.wFunc = self.FO_DELETE
//     op.pFrom = ctypes.cast(buf, wintypes.LPCWSTR)
//     op.fFlags = self.FOF_ALLOWUNDO | self.FOF_NOERRORUI | self.FOF_NOCONFIRMATION
//     if silent:
//         op.fFlags |= self.FOF_SILENT
//     try:
//         r = self.s32.SHFileOperationW(ctypes.byref(op))
//         return r == 0 and not op.fAnyOperationsAborted
//     except Exception:
//         return False
//
// The record type is made for this call alone: its pointer type leaves ctypes' cache when the
// call ends, so that a call leaves no type behind.
py::object delete_to_recycle(py::handle self, py::handle paths_arg, py::handle silent) {
  py::list paths;
  for (py::handle p : py::iter(paths_arg)) {
    if (!truth(p) || !truth(call_method(M.os_path(), N.exists, p))) continue;
    paths.append(call_method(M.os_path(), N.abspath, p));
  }
  if (!truth(paths)) return zeviz::boolean(false);
  py::object ctypes = M.global(N.ctypes);
  py::object wintypes = M.global(N.wintypes);
  auto W = [&](const zeviz::Name& name) { return wintypes.attr(name); };
  py::object SHFILEOPSTRUCTW = M.make_class(
      N.SHFILEOPSTRUCTW, "Errand.delete_to_recycle.<locals>.SHFILEOPSTRUCTW",
      zeviz::tuple_of(ctypes.attr(N.Structure)), [&](py::handle ns) {
        ns[N._fields_] = zeviz::fields({{N.hwnd, W(N.HWND)},
                                         {N.wFunc, W(N.UINT)},
                                         {N.pFrom, W(N.LPCWSTR)},
                                         {N.pTo, W(N.LPCWSTR)},
                                         {N.fFlags, ctypes.attr(N.c_ushort)},
                                         {N.fAnyOperationsAborted, W(N.BOOL)},
                                         {N.hNameMappings, W(N.LPVOID)},
                                         {N.lpszProgressTitle, W(N.LPCWSTR)}});
      });
  zeviz::PerCallPointers pointer(ctypes);
  zeviz::declare(self.attr(N.s32).attr(N.SHFileOperationW), ctypes.attr(N.c_int), {pointer(SHFILEOPSTRUCTW)});
  py::object buf = call_method(ctypes, N.create_unicode_buffer, zeviz::add(call_method(N.nul, N.join, paths), N.two_nuls));
  py::object op = zeviz::call(SHFILEOPSTRUCTW);
  op.attr(N.hwnd) = py::none();
  op.attr(N.wFunc) = self.attr(N.FO_DELETE);
  op.attr(N.pFrom) = call_method(ctypes, N.cast, buf, W(N.LPCWSTR));
  op.attr(N.fFlags) = zeviz::bit_or(zeviz::bit_or(self.attr(N.FOF_ALLOWUNDO), self.attr(N.FOF_NOERRORUI)),
                                     self.attr(N.FOF_NOCONFIRMATION));
  if (truth(silent)) op.attr(N.fFlags) = zeviz::in_place_or(op.attr(N.fFlags), self.attr(N.FOF_SILENT));
  return zeviz::guarded([&] {
    py::object r = call_method(self.attr(N.s32), N.SHFileOperationW, call_method(ctypes, N.byref, op));
    return zeviz::boolean(zeviz::equal(r, N.zero) && !truth(op.attr(N.fAnyOperationsAborted)));
  }, [] { return zeviz::boolean(false); });
}

}  // namespace errand
