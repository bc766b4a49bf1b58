// Yardstick's constructor with its records, callback prototype and declarations, the identifier
// records made from text, and the interface-table call and release that the COM steps use.
#include "win/com_init.h"
#include "win/guid.h"
#include "win/interfaces.h"
#include "win/per_call_pointers.h"
#include "yardstick.h"

namespace yardstick {

using zeviz::call_method;
using zeviz::declare;
using zeviz::fields;

// def __init__(self):
//     self.user32 = ctypes.WinDLL("user32", use_last_error=True)
//     self._tls = threading.local()
//     class GUID(ctypes.Structure):
//         _fields_ = [("Data1", wintypes.DWORD), ("Data2", wintypes.WORD),
//                     ("Data3", wintypes.WORD), ("Data4", ctypes.c_ubyte * 8)]
//     class VARIANT(ctypes.Structure):
//         _fields_ = [("vt", wintypes.USHORT), ("r1", wintypes.USHORT), ("r2", wintypes.USHORT),
//                     ("r3", wintypes.USHORT), ("val", ctypes.c_longlong), ("pad", ctypes.c_longlong)]
//     class MONITORINFO(ctypes.Structure):
//         _fields_ = [("cbSize", wintypes.DWORD), ("rcMonitor", wintypes.RECT),
//                     ("rcWork", wintypes.RECT), ("dwFlags", wintypes.DWORD)]
//     class LOGFONTW(ctypes.Structure):
//         _fields_ = [("lfHeight", wintypes.LONG), ("lfWidth", wintypes.LONG),
//                     ("lfEscapement", wintypes.LONG), ("lfOrientation", wintypes.LONG),
//                     ("lfWeight", wintypes.LONG), ("lfItalic", wintypes.BYTE),
//                     ("lfUnderline", wintypes.BYTE), ("lfStrikeOut", wintypes.BYTE),
//                     ("lfCharSet", wintypes.BYTE), ("lfOutPrecision", wintypes.BYTE),
//                     ("lfClipPrecision", wintypes.BYTE), ("lfQuality", wintypes.BYTE),
//                     ("lfPitchAndFamily", wintypes.BYTE), ("lfFaceName", wintypes.WCHAR * 32)]
//     self.GUID, self.VARIANT, self.MONITORINFO, self.LOGFONTW = GUID, VARIANT, MONITORINFO, LOGFONTW
//     self.MONITORENUMPROC = ctypes.WINFUNCTYPE(wintypes.BOOL, wintypes.HMONITOR, wintypes.HDC,
//                                               ctypes.POINTER(wintypes.RECT), wintypes.LPARAM)
//     self.user32.EnumDisplayMonitors.restype = wintypes.BOOL
//     self.user32.EnumDisplayMonitors.argtypes = [wintypes.HDC, ctypes.POINTER(wintypes.RECT),
//                                                 self.MONITORENUMPROC, wintypes.LPARAM]
//     self.user32.GetMonitorInfoW.restype = wintypes.BOOL
//     self.user32.GetMonitorInfoW.argtypes = [wintypes.HMONITOR, ctypes.POINTER(self.MONITORINFO)]
//     self.CLSID_ShellWindows = self._guid("9BA05972-F6A8-11CF-A442-00A0C90A8F39")
//     self.IID_IShellWindows = self._guid("85CB6900-4D95-11CF-960C-0080C7F4EE85")
//     self.IID_IServiceProvider = self._guid("6D5140C1-7436-11CE-8034-00AA006009FA")
//     self.SID_STopLevelBrowser = self._guid("4C96BE40-915C-11CF-99D3-00AA004AE837")
//     self.IID_IShellBrowser = self._guid("000214E2-0000-0000-C000-000000000046")
//     self.IID_IFolderView2 = self._guid("1AF3A467-214F-4298-908E-06B03E0B39F9")
py::object init(py::handle self) {
  py::object ctypes = M.global(N.ctypes);
  py::object wintypes = M.global(N.wintypes);
  auto W = [&](const zeviz::Name& name) { return wintypes.attr(name); };
  self.attr(N.user32) = zeviz::bind_library(ctypes, N.user32);
  self.attr(N._tls) = call_method(M.global(N.threading), N.local);

  py::tuple record = zeviz::tuple_of(ctypes.attr(N.Structure));
  auto make_record = [&](const zeviz::Name& name, const char* qualname, py::list layout) {
    return M.make_class(name, qualname, record, [&](py::handle ns) { ns[N._fields_] = layout; });
  };
  py::object GUID = make_record(N.GUID, "Yardstick.__init__.<locals>.GUID", zeviz::guid_fields(ctypes, wintypes));
  py::object USHORT = W(N.USHORT), c_longlong = ctypes.attr(N.c_longlong);
  py::object VARIANT = make_record(N.VARIANT, "Yardstick.__init__.<locals>.VARIANT",
                                   fields({{N.vt, USHORT}, {N.r1, USHORT}, {N.r2, USHORT}, {N.r3, USHORT},
                                           {N.val, c_longlong}, {N.pad, c_longlong}}));
  py::object MONITORINFO = make_record(
      N.MONITORINFO, "Yardstick.__init__.<locals>.MONITORINFO",
      fields({{N.cbSize, W(N.DWORD)}, {N.rcMonitor, W(N.RECT)}, {N.rcWork, W(N.RECT)}, {N.dwFlags, W(N.DWORD)}}));
  py::object LONG = W(N.LONG), BYTE = W(N.BYTE);
  py::object face_name = zeviz::multiply(W(N.WCHAR), N.n32);
  py::object LOGFONTW = make_record(
      N.LOGFONTW, "Yardstick.__init__.<locals>.LOGFONTW",
      fields({{N.lfHeight, LONG}, {N.lfWidth, LONG}, {N.lfEscapement, LONG}, {N.lfOrientation, LONG},
              {N.lfWeight, LONG}, {N.lfItalic, BYTE}, {N.lfUnderline, BYTE}, {N.lfStrikeOut, BYTE},
              {N.lfCharSet, BYTE}, {N.lfOutPrecision, BYTE}, {N.lfClipPrecision, BYTE}, {N.lfQuality, BYTE},
              {N.lfPitchAndFamily, BYTE}, {N.lfFaceName, face_name}}));
  self.attr(N.GUID) = GUID;
  self.attr(N.VARIANT) = VARIANT;
  self.attr(N.MONITORINFO) = MONITORINFO;
  self.attr(N.LOGFONTW) = LOGFONTW;

  self.attr(N.MONITORENUMPROC) = call_method(ctypes, N.WINFUNCTYPE, W(N.BOOL), W(N.HMONITOR), W(N.HDC),
                                             call_method(ctypes, N.POINTER, W(N.RECT)), W(N.LPARAM));
  py::object user32 = self.attr(N.user32);
  declare(user32.attr(N.EnumDisplayMonitors), W(N.BOOL),
          {W(N.HDC), call_method(ctypes, N.POINTER, W(N.RECT)), self.attr(N.MONITORENUMPROC), W(N.LPARAM)});
  // The record type is this instance's: its pointer type lives in the declaration only, not in
  // ctypes' cache for the rest of the process.
  zeviz::PerCallPointers instance_pointer(ctypes);
  declare(user32.attr(N.GetMonitorInfoW), W(N.BOOL), {W(N.HMONITOR), instance_pointer(self.attr(N.MONITORINFO))});

  const std::pair<const zeviz::Name*, const zeviz::Name*> identifiers[] = {
      {&N.CLSID_ShellWindows, &N.text_CLSID_ShellWindows},
      {&N.IID_IShellWindows, &N.text_IID_IShellWindows},
      {&N.IID_IServiceProvider, &N.text_IID_IServiceProvider},
      {&N.SID_STopLevelBrowser, &N.text_SID_STopLevelBrowser},
      {&N.IID_IShellBrowser, &N.text_IID_IShellBrowser},
      {&N.IID_IFolderView2, &N.text_IID_IFolderView2},
  };
  for (const auto& [attribute, text] : identifiers) self.attr(*attribute) = call_method(self, N._guid, *text);
  return py::none();
}

// def _guid(self, text):
//     g = self.GUID()
//     ctypes.memmove(ctypes.byref(g), uuid.UUID(text).bytes_le, 16)
//     return g
py::object guid(py::handle self, py::handle text) {
  return zeviz::guid_from_text(M.global(N.ctypes), M.global(N.uuid), self.attr(N.GUID), text);
}

// @staticmethod
// def _vcall(ptr, index, argtypes, *args):
//     if not ptr or not getattr(ptr, "value", ptr):
//         raise ValueError("NULL interface pointer")
//     vtbl = ctypes.cast(ptr, ctypes.POINTER(ctypes.c_void_p))[0]
//     fn = ctypes.WINFUNCTYPE(ctypes.c_int, ctypes.c_void_p, *argtypes)(
//         ctypes.cast(vtbl, ctypes.POINTER(ctypes.c_void_p))[index])
//     return fn(ptr, *args)
py::object vcall(py::handle ptr, py::handle index, py::handle argtypes, py::handle args) {
  return zeviz::interface_call(M.global(N.ctypes), ptr, index, argtypes, args);
}

// def _release(self, *ptrs):
//     for p in ptrs:
//         if not p or not p.value:
//             continue
//         try:
//             vtbl = ctypes.cast(p, ctypes.POINTER(ctypes.c_void_p))[0]
//             ctypes.WINFUNCTYPE(ctypes.c_uint, ctypes.c_void_p)(
//                 ctypes.cast(vtbl, ctypes.POINTER(ctypes.c_void_p))[2])(p)
//         except Exception:
//             pass
py::object release(py::handle, py::handle ptrs) {
  zeviz::release_interfaces(M.global(N.ctypes), ptrs);
  return py::none();
}

}  // namespace yardstick

namespace yardstick {

// def _com_init(self): the same steps as glyphsmith's, on this instance's _tls.
py::object com_init(py::handle self) { return zeviz::com_init(M, N.ctypes, self); }

}  // namespace yardstick
