// What the system says about a path's drive and about the user the process runs as.
#include "errand.h"

namespace errand {

using zeviz::call_method;
using zeviz::truth;
using zeviz::with_cleanup;

// def is_local_fixed(self, path):
//     drive = os.path.splitdrive(path or "")[0]
//     if len(drive) != 2 or drive[1] != ":":
//         return False
//     root = drive + "\\"
//     try:
//         return os.path.exists(root) and self.k32.GetDriveTypeW(root) == 3
//     except Exception:
//         return False
py::object is_local_fixed(py::handle self, py::handle path) {
  py::object given = truth(path) ? py::reinterpret_borrow<py::object>(path) : N.empty.object();
  py::object drive = call_method(M.os_path(), N.splitdrive, given)[N.zero];
  if (py::len(drive) != 2 || zeviz::not_equal(drive[N.one], N.colon)) return zeviz::boolean(false);
  py::object root = zeviz::add(drive, N.backslash);
  return zeviz::guarded([&] {
    if (!truth(call_method(M.os_path(), N.exists, root))) return zeviz::boolean(false);
    return zeviz::boolean(zeviz::equal(call_method(self.attr(N.k32), N.GetDriveTypeW, root), N.drive_fixed));
  }, [] { return zeviz::boolean(false); });
}

// def current_user_sid(self):
//     adv = ctypes.WinDLL("advapi32", use_last_error=True)
//     adv.OpenProcessToken.argtypes = [wintypes.HANDLE, wintypes.DWORD, ctypes.POINTER(wintypes.HANDLE)]
//     adv.GetTokenInformation.argtypes = [wintypes.HANDLE, ctypes.c_int, ctypes.c_void_p, wintypes.DWORD,
//                                         ctypes.POINTER(wintypes.DWORD)]
//     adv.ConvertSidToStringSidW.argtypes = [ctypes.c_void_p, ctypes.POINTER(wintypes.LPWSTR)]
//     self.k32.LocalFree.argtypes = [ctypes.c_void_p]
//     self.k32.CloseHandle.argtypes = [wintypes.HANDLE]
//     token = wintypes.HANDLE()
//     try:
//         try:
//             self.k32.GetCurrentProcess.restype = wintypes.HANDLE
//             if not adv.OpenProcessToken(self.k32.GetCurrentProcess(), 8, ctypes.byref(token)):
//                 return ""
//             need = wintypes.DWORD(0)
//             adv.GetTokenInformation(token, 1, None, 0, ctypes.byref(need))
//             buf = ctypes.create_string_buffer(need.value or 256)
//             if not adv.GetTokenInformation(token, 1, buf, ctypes.sizeof(buf), ctypes.byref(need)):
//                 return ""
//             psid = ctypes.c_void_p.from_buffer(buf).value
//             out = wintypes.LPWSTR()
//             if not adv.ConvertSidToStringSidW(psid, ctypes.byref(out)):
//                 return ""
//             try:
//                 return out.value or ""
//             finally:
//                 self.k32.LocalFree(out)
//         finally:
//             if token:
//                 self.k32.CloseHandle(token)
//     except Exception:
//         return ""
py::object current_user_sid(py::handle self) {
  py::object ctypes = M.global(N.ctypes);
  py::object wintypes = M.global(N.wintypes);
  auto W = [&](const zeviz::Name& name) { return wintypes.attr(name); };
  auto pointer = [&](py::handle type) { return call_method(ctypes, N.POINTER, type); };
  auto byref = [&](py::handle record) { return call_method(ctypes, N.byref, record); };
  py::object HANDLE = W(N.HANDLE), DWORD = W(N.DWORD), c_void_p = ctypes.attr(N.c_void_p);
  py::object adv = zeviz::bind_library(ctypes, N.advapi32);
  zeviz::declare_args(adv.attr(N.OpenProcessToken), {HANDLE, DWORD, pointer(HANDLE)});
  zeviz::declare_args(adv.attr(N.GetTokenInformation), {HANDLE, ctypes.attr(N.c_int), c_void_p, DWORD, pointer(DWORD)});
  zeviz::declare_args(adv.attr(N.ConvertSidToStringSidW), {c_void_p, pointer(W(N.LPWSTR))});
  py::object k32 = self.attr(N.k32);
  zeviz::declare_args(k32.attr(N.LocalFree), {c_void_p});
  zeviz::declare_args(k32.attr(N.CloseHandle), {HANDLE});
  py::object token = call_method(wintypes, N.HANDLE);
  return zeviz::guarded([&] {
    return with_cleanup(
        [&]() -> py::object {
          py::object k32 = self.attr(N.k32);
          k32.attr(N.GetCurrentProcess).attr(N.restype) = HANDLE;
          py::object process = call_method(self.attr(N.k32), N.GetCurrentProcess);
          if (!truth(call_method(adv, N.OpenProcessToken, process, N.token_query, byref(token)))) {
            return N.empty.object();
          }
          py::object need = call_method(wintypes, N.DWORD, N.zero);
          call_method(adv, N.GetTokenInformation, token, N.token_user, py::none(), N.zero, byref(need));
          py::object size = need.attr(N.value);
          py::object buf =
              call_method(ctypes, N.create_string_buffer, truth(size) ? size : N.default_token_size.object());
          py::object length = call_method(ctypes, N.sizeof_, buf);
          if (!truth(call_method(adv, N.GetTokenInformation, token, N.token_user, buf, length, byref(need)))) {
            return N.empty.object();
          }
          py::object psid = call_method(ctypes.attr(N.c_void_p), N.from_buffer, buf).attr(N.value);
          py::object out = call_method(wintypes, N.LPWSTR);
          if (!truth(call_method(adv, N.ConvertSidToStringSidW, psid, byref(out)))) return N.empty.object();
          return with_cleanup(
              [&] {
                py::object sid = out.attr(N.value);
                return truth(sid) ? sid : N.empty.object();
              },
              [&] { call_method(self.attr(N.k32), N.LocalFree, out); });
        },
        [&] {
          if (truth(token)) call_method(self.attr(N.k32), N.CloseHandle, token);
        });
  }, [] { return N.empty.object(); });
}

}  // namespace errand
