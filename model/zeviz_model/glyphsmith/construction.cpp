// Glyphsmith's constructor, its platform records and system-function declarations, the size
// picker and the per-thread COM start-up.
#include "glyphsmith.h"
#include "win/com_init.h"
#include "win/guid.h"
#include "win/per_call_pointers.h"

namespace glyphsmith {

using zeviz::call_method;
using zeviz::declare;
using zeviz::declare_args;

namespace {

// item_type * count: a fixed array type of the foreign-function layer.
py::object array_of(py::handle item_type, py::handle count) {
  return zeviz::multiply(item_type, count);
}

}  // namespace

// def __init__(self, cache_dir):
//     self.cache_dir = cache_dir
//     try:
//         os.makedirs(cache_dir, exist_ok=True)
//     except Exception:
//         pass
//     self._mem = {}
//     self._fallback_cache = {}
//     self._tls = threading.local()
//     self.user32 = ctypes.WinDLL("user32", use_last_error=True)
//     self.shell32 = ctypes.WinDLL("shell32", use_last_error=True)
//     self.gdi32 = ctypes.WinDLL("gdi32", use_last_error=True)
//     self._define_structs()
//     self._define_protos()
//     self.IID_IImageList = self.GUID(0x46EB5926, 0x582E, 0x4017,
//                                     (BYTE * 8)(0x9F, 0xDF, 0xE8, 0x99, 0x8D, 0xAA, 0x09, 0x50))
py::object init(py::handle self, py::handle cache_dir) {
  self.attr(N.cache_dir) = cache_dir;
  zeviz::guarded(
      [&] {
        call_method(M.global(N.os), N.makedirs, cache_dir, zeviz::keyword(N.exist_ok, zeviz::boolean(true)));
        return 0;
      },
      0);
  self.attr(N._mem) = py::dict();
  self.attr(N._fallback_cache) = py::dict();
  self.attr(N._tls) = call_method(M.global(N.threading), N.local);
  py::object ctypes = M.global(N.ctypes);
  self.attr(N.user32) = zeviz::bind_library(ctypes, N.user32);
  self.attr(N.shell32) = zeviz::bind_library(ctypes, N.shell32);
  self.attr(N.gdi32) = zeviz::bind_library(ctypes, N.gdi32);
  call_method(self, N._define_structs);
  call_method(self, N._define_protos);
  py::object GUID = self.attr(N.GUID);
  // Data4's array type is the record's own, whatever byte type the shared layout gives it.
  py::object data4_type = GUID.attr(N._fields_)[N.n3.object()][N.one.object()];
  py::object data4 = owned(PyObject_Call(data4_type.ptr(), N.iid_image_list_data4.ptr(), nullptr));
  self.attr(N.IID_IImageList) =
      zeviz::call(GUID, N.iid_image_list_data1, N.iid_image_list_data2, N.iid_image_list_data3, data4);
  return py::none();
}

// def _define_structs(self):
//     class GUID(ctypes.Structure):
//         _fields_ = [("Data1", wintypes.DWORD), ("Data2", wintypes.WORD),
//                     ("Data3", wintypes.WORD), ("Data4", ctypes.c_ubyte * 8)]
//     class SHFILEINFOW(ctypes.Structure):
//         _fields_ = [("hIcon", wintypes.HICON), ("iIcon", ctypes.c_int),
//                     ("dwAttributes", wintypes.DWORD), ("szDisplayName", ctypes.c_wchar * 260),
//                     ("szTypeName", ctypes.c_wchar * 80)]
//     class ICONINFO(ctypes.Structure):
//         _fields_ = [("fIcon", wintypes.BOOL), ("xHotspot", wintypes.DWORD),
//                     ("yHotspot", wintypes.DWORD), ("hbmMask", wintypes.HBITMAP),
//                     ("hbmColor", wintypes.HBITMAP)]
//     class BITMAP(ctypes.Structure):
//         _fields_ = [("bmType", wintypes.LONG), ("bmWidth", wintypes.LONG),
//                     ("bmHeight", wintypes.LONG), ("bmWidthBytes", wintypes.LONG),
//                     ("bmPlanes", wintypes.WORD), ("bmBitsPixel", wintypes.WORD),
//                     ("bmBits", wintypes.LPVOID)]
//     class BITMAPINFOHEADER(ctypes.Structure):
//         _fields_ = [("biSize", wintypes.DWORD), ("biWidth", wintypes.LONG),
//                     ("biHeight", wintypes.LONG), ("biPlanes", wintypes.WORD),
//                     ("biBitCount", wintypes.WORD), ("biCompression", wintypes.DWORD),
//                     ("biSizeImage", wintypes.DWORD), ("biXPelsPerMeter", wintypes.LONG),
//                     ("biYPelsPerMeter", wintypes.LONG), ("biClrUsed", wintypes.DWORD),
//                     ("biClrImportant", wintypes.DWORD)]
//     class BITMAPINFO(ctypes.Structure):
//         _fields_ = [("bmiHeader", BITMAPINFOHEADER), ("bmiColors", wintypes.DWORD * 3)]
//     self.GUID = GUID; self.SHFILEINFOW = SHFILEINFOW; self.ICONINFO = ICONINFO
//     self.BITMAP = BITMAP; self.BITMAPINFOHEADER = BITMAPINFOHEADER; self.BITMAPINFO = BITMAPINFO
py::object define_structs(py::handle self) {
  py::object ctypes = M.global(N.ctypes);
  py::object wintypes = M.global(N.wintypes);
  auto W = [&](const zeviz::Name& name) { return wintypes.attr(name); };
  auto C = [&](const zeviz::Name& name) { return ctypes.attr(name); };
  py::tuple record = zeviz::tuple_of(C(N.Structure));
  auto make = [&](const zeviz::Name& name, const char* qualname, py::list layout) {
    return M.make_class(name, qualname, record, [&](py::handle ns) { ns[N._fields_] = layout; });
  };
  py::object GUID = make(N.GUID, "Glyphsmith._define_structs.<locals>.GUID", zeviz::guid_fields(ctypes, wintypes));
  py::object SHFILEINFOW = make(N.SHFILEINFOW, "Glyphsmith._define_structs.<locals>.SHFILEINFOW",
                                zeviz::fields({{N.hIcon, W(N.HICON)},
                                               {N.iIcon, C(N.c_int)},
                                               {N.dwAttributes, W(N.DWORD)},
                                               {N.szDisplayName, array_of(C(N.c_wchar), N.n260)},
                                               {N.szTypeName, array_of(C(N.c_wchar), N.n80)}}));
  py::object ICONINFO = make(N.ICONINFO, "Glyphsmith._define_structs.<locals>.ICONINFO",
                             zeviz::fields({{N.fIcon, W(N.BOOL)},
                                            {N.xHotspot, W(N.DWORD)},
                                            {N.yHotspot, W(N.DWORD)},
                                            {N.hbmMask, W(N.HBITMAP)},
                                            {N.hbmColor, W(N.HBITMAP)}}));
  py::object BITMAP = make(N.BITMAP, "Glyphsmith._define_structs.<locals>.BITMAP",
                           zeviz::fields({{N.bmType, W(N.LONG)},
                                          {N.bmWidth, W(N.LONG)},
                                          {N.bmHeight, W(N.LONG)},
                                          {N.bmWidthBytes, W(N.LONG)},
                                          {N.bmPlanes, W(N.WORD)},
                                          {N.bmBitsPixel, W(N.WORD)},
                                          {N.bmBits, W(N.LPVOID)}}));
  py::object BITMAPINFOHEADER = make(N.BITMAPINFOHEADER, "Glyphsmith._define_structs.<locals>.BITMAPINFOHEADER",
                                     zeviz::fields({{N.biSize, W(N.DWORD)},
                                                    {N.biWidth, W(N.LONG)},
                                                    {N.biHeight, W(N.LONG)},
                                                    {N.biPlanes, W(N.WORD)},
                                                    {N.biBitCount, W(N.WORD)},
                                                    {N.biCompression, W(N.DWORD)},
                                                    {N.biSizeImage, W(N.DWORD)},
                                                    {N.biXPelsPerMeter, W(N.LONG)},
                                                    {N.biYPelsPerMeter, W(N.LONG)},
                                                    {N.biClrUsed, W(N.DWORD)},
                                                    {N.biClrImportant, W(N.DWORD)}}));
  py::object BITMAPINFO = make(N.BITMAPINFO, "Glyphsmith._define_structs.<locals>.BITMAPINFO",
                               zeviz::fields({{N.bmiHeader, BITMAPINFOHEADER},
                                              {N.bmiColors, array_of(W(N.DWORD), N.n3)}}));
  self.attr(N.GUID) = GUID;
  self.attr(N.SHFILEINFOW) = SHFILEINFOW;
  self.attr(N.ICONINFO) = ICONINFO;
  self.attr(N.BITMAP) = BITMAP;
  self.attr(N.BITMAPINFOHEADER) = BITMAPINFOHEADER;
  self.attr(N.BITMAPINFO) = BITMAPINFO;
  return py::none();
}

// def _define_protos(self):
//     s, u, g = self.shell32, self.user32, self.gdi32
//     s.SHGetFileInfoW.restype = ctypes.c_size_t
//     s.SHGetFileInfoW.argtypes = [wintypes.LPCWSTR, wintypes.DWORD,
//                                  ctypes.POINTER(self.SHFILEINFOW), wintypes.UINT, wintypes.UINT]
//     s.SHGetImageList.restype = ctypes.c_int
//     s.SHGetImageList.argtypes = [ctypes.c_int, ctypes.POINTER(self.GUID),
//                                  ctypes.POINTER(ctypes.c_void_p)]
//     s.ExtractIconExW.restype = wintypes.UINT
//     s.ExtractIconExW.argtypes = [wintypes.LPCWSTR, ctypes.c_int, ctypes.POINTER(wintypes.HICON),
//                                  ctypes.POINTER(wintypes.HICON), wintypes.UINT]
//     u.GetIconInfo.restype = wintypes.BOOL
//     u.GetIconInfo.argtypes = [wintypes.HICON, ctypes.POINTER(self.ICONINFO)]
//     u.DestroyIcon.argtypes = [wintypes.HICON]
//     u.GetDC.restype = wintypes.HDC;  u.GetDC.argtypes = [wintypes.HWND]
//     u.ReleaseDC.argtypes = [wintypes.HWND, wintypes.HDC]
//     g.CreateCompatibleDC.restype = wintypes.HDC;  g.CreateCompatibleDC.argtypes = [wintypes.HDC]
//     g.DeleteDC.argtypes = [wintypes.HDC]
//     g.DeleteObject.argtypes = [wintypes.HGDIOBJ]
//     g.GetObjectW.restype = ctypes.c_int
//     g.GetObjectW.argtypes = [wintypes.HGDIOBJ, ctypes.c_int, wintypes.LPVOID]
//     g.GetDIBits.restype = ctypes.c_int
//     g.GetDIBits.argtypes = [wintypes.HDC, wintypes.HBITMAP, wintypes.UINT, wintypes.UINT,
//                             wintypes.LPVOID, wintypes.LPVOID, wintypes.UINT]
py::object define_protos(py::handle self) {
  py::object ctypes = M.global(N.ctypes);
  py::object wintypes = M.global(N.wintypes);
  auto W = [&](const zeviz::Name& name) { return wintypes.attr(name); };
  // ctypes.POINTER(item_type)
  auto pointer = [&](py::handle item_type) { return call_method(ctypes, N.POINTER, item_type); };
  // The record types are this instance's: their pointer types live in the declarations only,
  // not in ctypes' cache for the rest of the process.
  zeviz::PerCallPointers instance_pointer(ctypes);
  py::object c_int = ctypes.attr(N.c_int), UINT = W(N.UINT), DWORD = W(N.DWORD), LPVOID = W(N.LPVOID);
  py::object HICON = W(N.HICON), HDC = W(N.HDC), HBITMAP = W(N.HBITMAP), HGDIOBJ = W(N.HGDIOBJ);

  py::object s = self.attr(N.shell32);
  declare(s.attr(N.SHGetFileInfoW), ctypes.attr(N.c_size_t),
          {W(N.LPCWSTR), DWORD, instance_pointer(self.attr(N.SHFILEINFOW)), UINT, UINT});
  declare(s.attr(N.SHGetImageList), c_int,
          {c_int, instance_pointer(self.attr(N.GUID)), pointer(ctypes.attr(N.c_void_p))});
  declare(s.attr(N.ExtractIconExW), UINT, {W(N.LPCWSTR), c_int, pointer(HICON), pointer(HICON), UINT});

  py::object u = self.attr(N.user32);
  declare(u.attr(N.GetIconInfo), W(N.BOOL), {HICON, instance_pointer(self.attr(N.ICONINFO))});
  declare_args(u.attr(N.DestroyIcon), {HICON});
  declare(u.attr(N.GetDC), HDC, {W(N.HWND)});
  declare_args(u.attr(N.ReleaseDC), {W(N.HWND), HDC});

  py::object g = self.attr(N.gdi32);
  declare(g.attr(N.CreateCompatibleDC), HDC, {HDC});
  declare_args(g.attr(N.DeleteDC), {HDC});
  declare_args(g.attr(N.DeleteObject), {HGDIOBJ});
  declare(g.attr(N.GetObjectW), c_int, {HGDIOBJ, c_int, LPVOID});
  declare(g.attr(N.GetDIBits), c_int, {HDC, HBITMAP, UINT, UINT, LPVOID, LPVOID, UINT});
  return py::none();
}

// def pick_size(self, needed):
//     for s in self.SIZES:
//         if s >= needed:
//             return s
//     return self.SIZES[-1]
py::object pick_size(py::handle self, py::handle needed) {
  for (py::handle s : self.attr(N.SIZES)) {
    if (zeviz::holds(s, needed, Py_GE)) {
      return py::reinterpret_borrow<py::object>(s);
    }
  }
  return self.attr(N.SIZES)[N.minus_one.object()];
}

// def _com_init(self): see the shared helper.
py::object com_init(py::handle self) { return zeviz::com_init(M, N.ctypes, self); }

}  // namespace glyphsmith
