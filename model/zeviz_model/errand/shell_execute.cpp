// Starting a program elevated and waiting for its exit code, and the properties sheet of a path.
#include "errand.h"

#include "win/per_call_pointers.h"

namespace errand {

using zeviz::call_method;
using zeviz::truth;
using zeviz::with_cleanup;

namespace {


// int(timeout * 1000), kept within what a finite wait can ask for. A count below zero waits not
// at all and one beyond 32 bits waits as long as a finite wait can: neither wraps round to a
// short wait nor becomes the infinite one. Texts and bytes are refused, since multiplying them
// repeats them rather than making a number of milliseconds.
py::object wait_milliseconds(py::handle timeout) {
  py::object product = zeviz::multiply(timeout, N.thousand);
  if (PyUnicode_Check(product.ptr()) || PyBytes_Check(product.ptr()) || PyByteArray_Check(product.ptr())) {
    throw py::type_error("a time-out is a number of seconds");
  }
  py::object ms = zeviz::integer(product);
  if (zeviz::holds(ms, N.zero, Py_LT)) return N.zero.object();
  if (zeviz::holds(ms, N.longest_wait, Py_GT)) return N.longest_wait.object();
  return ms;
}

// A text field of the record takes an integer as an address too, which the system would then read:
// only a text or None may reach it.
void require_text(py::handle value, const char* what) {
  if (value.is_none() || PyUnicode_Check(value.ptr())) return;
  PyErr_Format(PyExc_TypeError, "%s must be a text or None, not %.200s", what, Py_TYPE(value.ptr())->tp_name);
  throw py::error_already_set();
}

}  // namespace

// def run_elevated(self, exe, params, timeout=120):
//     class SHELLEXECUTEINFOW(ctypes.Structure):
//         _fields_ = [("cbSize", wintypes.DWORD), ("fMask", wintypes.ULONG), ("hwnd", wintypes.HWND),
//                     ("lpVerb", wintypes.LPCWSTR), ("lpFile", wintypes.LPCWSTR),
//                     ("lpParameters", wintypes.LPCWSTR), ("lpDirectory", wintypes.LPCWSTR),
//                     ("nShow", ctypes.c_int), ("hInstApp", wintypes.HINSTANCE), ("lpIDList", wintypes.LPVOID),
//                     ("lpClass", wintypes.LPCWSTR), ("hkeyClass", wintypes.HKEY), ("dwHotKey", wintypes.DWORD),
//                     ("hIconOrMonitor", wintypes.HANDLE), ("hProcess", wintypes.HANDLE)]
//     for value, what in ((exe, "exe"), (params, "params")):
//         if value is not None and not isinstance(value, str):
//             raise TypeError(f"{what} must be a text or None, not {type(value).__name__}")
//     sei = SHELLEXECUTEINFOW()
//     sei.cbSize = ctypes.sizeof(sei)
//     sei.fMask = self.SEE_MASK_NOCLOSEPROCESS | self.SEE_MASK_NOASYNC
//     sei.lpVerb = "runas"
//     sei.lpFile = exe
//     sei.lpParameters = params
//     sei.nShow = 0
//     try:
//         self.s32.ShellExecuteExW.restype = wintypes.BOOL
//         self.s32.ShellExecuteExW.argtypes = [ctypes.POINTER(SHELLEXECUTEINFOW)]
//         if not self.s32.ShellExecuteExW(ctypes.byref(sei)) or not sei.hProcess:
//             return None
//         try:
//             self.k32.WaitForSingleObject.restype = wintypes.DWORD
//             self.k32.WaitForSingleObject.argtypes = [wintypes.HANDLE, wintypes.DWORD]
//             self.k32.GetExitCodeProcess.argtypes = [wintypes.HANDLE, ctypes.POINTER(wintypes.DWORD)]
//             self.k32.CloseHandle.argtypes = [wintypes.HANDLE]
//             self.k32.WaitForSingleObject(sei.hProcess, wait_milliseconds(timeout))
//             code = wintypes.DWORD(0)
//             self.k32.GetExitCodeProcess(sei.hProcess, ctypes.byref(code))
//             return code.value
//         finally:
//             self.k32.CloseHandle(sei.hProcess)
//     except Exception:
//         return None
//
// The record type is made for this call alone: its pointer type leaves ctypes' cache when the
// call ends.
py::object run_elevated(py::handle self, py::handle exe, py::handle params, py::handle timeout) {
  py::object ctypes = M.global(N.ctypes);
  py::object wintypes = M.global(N.wintypes);
  auto W = [&](const zeviz::Name& name) { return wintypes.attr(name); };
  py::object HANDLE = W(N.HANDLE), DWORD = W(N.DWORD), LPCWSTR = W(N.LPCWSTR);
  py::object SHELLEXECUTEINFOW = M.make_class(
      N.SHELLEXECUTEINFOW, "Errand.run_elevated.<locals>.SHELLEXECUTEINFOW", zeviz::tuple_of(ctypes.attr(N.Structure)),
      [&](py::handle ns) {
        ns[N._fields_] = zeviz::fields({{N.cbSize, DWORD},
                                         {N.fMask, W(N.ULONG)},
                                         {N.hwnd, W(N.HWND)},
                                         {N.lpVerb, LPCWSTR},
                                         {N.lpFile, LPCWSTR},
                                         {N.lpParameters, LPCWSTR},
                                         {N.lpDirectory, LPCWSTR},
                                         {N.nShow, ctypes.attr(N.c_int)},
                                         {N.hInstApp, W(N.HINSTANCE)},
                                         {N.lpIDList, W(N.LPVOID)},
                                         {N.lpClass, LPCWSTR},
                                         {N.hkeyClass, W(N.HKEY)},
                                         {N.dwHotKey, DWORD},
                                         {N.hIconOrMonitor, HANDLE},
                                         {N.hProcess, HANDLE}});
      });
  require_text(exe, "exe");
  require_text(params, "params");
  py::object sei = zeviz::call(SHELLEXECUTEINFOW);
  sei.attr(N.cbSize) = call_method(ctypes, N.sizeof_, sei);
  sei.attr(N.fMask) = zeviz::bit_or(self.attr(N.SEE_MASK_NOCLOSEPROCESS), self.attr(N.SEE_MASK_NOASYNC));
  sei.attr(N.lpVerb) = N.runas;
  sei.attr(N.lpFile) = exe;
  sei.attr(N.lpParameters) = params;
  sei.attr(N.nShow) = N.zero;
  return zeviz::guarded([&]() -> py::object {
    zeviz::PerCallPointers pointer(ctypes);
    py::object s32 = self.attr(N.s32);
    zeviz::declare(s32.attr(N.ShellExecuteExW), W(N.BOOL), {pointer(SHELLEXECUTEINFOW)});
    if (!truth(call_method(self.attr(N.s32), N.ShellExecuteExW, call_method(ctypes, N.byref, sei))) ||
        !truth(sei.attr(N.hProcess))) {
      return py::none();
    }
    return with_cleanup(
        [&]() -> py::object {
          py::object k32 = self.attr(N.k32);
          zeviz::declare(k32.attr(N.WaitForSingleObject), DWORD, {HANDLE, DWORD});
          zeviz::declare_args(k32.attr(N.GetExitCodeProcess), {HANDLE, call_method(ctypes, N.POINTER, DWORD)});
          zeviz::declare_args(k32.attr(N.CloseHandle), {HANDLE});
          call_method(self.attr(N.k32), N.WaitForSingleObject, sei.attr(N.hProcess), wait_milliseconds(timeout));
          py::object code = call_method(wintypes, N.DWORD, N.zero);
          call_method(self.attr(N.k32), N.GetExitCodeProcess, sei.attr(N.hProcess), call_method(ctypes, N.byref, code));
          return code.attr(N.value);
        },
        [&] { call_method(self.attr(N.k32), N.CloseHandle, sei.attr(N.hProcess)); });
  }, [] { return py::none(); });
}

// def show_properties(self, path):
//     try:
//         return bool(self.s32.SHObjectProperties(None, self.SHOP_FILEPATH, os.path.abspath(path), None))
//     except Exception:
//         return False
py::object show_properties(py::handle self, py::handle path) {
  return zeviz::guarded([&] {
    py::object absolute = call_method(M.os_path(), N.abspath, path);
    py::object shown = call_method(self.attr(N.s32), N.SHObjectProperties, py::none(), self.attr(N.SHOP_FILEPATH),
                                   absolute, py::none());
    return zeviz::boolean(truth(shown));
  }, [] { return zeviz::boolean(false); });
}

}  // namespace errand
