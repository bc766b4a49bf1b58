// What lies behind the desktop icons: the wallpaper's file and time, its fitting mode and the
// desktop colour.
#include "imports.h"
#include "yardstick.h"

namespace yardstick {

using zeviz::call_method;
using zeviz::guarded;
using zeviz::quietly;
using zeviz::truth;

// def wallpaper(self):
//     path = ""
//     try:
//         buf = ctypes.create_unicode_buffer(1024)
//         self.user32.SystemParametersInfoW(self.SPI_GETDESKWALLPAPER, 1024, buf, 0)
//         path = buf.value or ""
//     except Exception:
//         path = ""
//     style, tile = "10", "0"
//     try:
//         import winreg
//         with winreg.OpenKey(winreg.HKEY_CURRENT_USER, "Control Panel\\Desktop") as key:
//             style = str(winreg.QueryValueEx(key, "WallpaperStyle")[0]).strip()
//             tile = str(winreg.QueryValueEx(key, "TileWallpaper")[0]).strip()
//     except Exception:
//         pass
//     mode = {"10": "fill", "6": "fit", "2": "stretch", "22": "span"}.get(style, "center")
//     if style == "0" and tile == "1":
//         mode = "tile"
//     try:
//         c = int(self.user32.GetSysColor(1))
//         color = "#%02x%02x%02x" % (c & 255, (c >> 8) & 255, (c >> 16) & 255)
//     except Exception:
//         color = "#1f2937"
//     try:
//         mtime = os.path.getmtime(path) if path and os.path.isfile(path) else 0
//     except Exception:
//         mtime = 0
//     return {"path": path if mtime else "", "mtime": mtime, "mode": mode, "color": color}
py::object wallpaper(py::handle self) {
  py::object path = guarded([&]() -> py::object {
    py::object buf = call_method(M.global(N.ctypes), N.create_unicode_buffer, N.n1024);
    call_method(self.attr(N.user32), N.SystemParametersInfoW, self.attr(N.SPI_GETDESKWALLPAPER), N.n1024, buf, N.zero);
    py::object text = buf.attr(N.value);
    return truth(text) ? text : N.empty.object();
  }, [] { return N.empty.object(); });

  py::object style = N.style_default.object(), tile = N.tile_default.object();
  quietly([&] {
    py::object winreg = zeviz::import_module(M, N.winreg);
    py::object opened = call_method(winreg, N.OpenKey, winreg.attr(N.HKEY_CURRENT_USER), N.desktop_key);
    py::object exit = opened.attr(N.__exit__);
    py::object key = call_method(opened, N.__enter__);
    zeviz::with_cleanup(
        [&] {
          auto read = [&](const zeviz::Name& name) {
            py::object data = call_method(winreg, N.QueryValueEx, key, name)[N.zero];
            return call_method(owned(PyObject_Str(data.ptr())), N.strip);
          };
          style = read(N.WallpaperStyle);
          tile = read(N.TileWallpaper);
        },
        [&] { zeviz::call(exit, py::none(), py::none(), py::none()); });
  });

  py::object mode = call_method(N.modes, N.get, style, N.center);
  if (zeviz::equal(style, N.text_0) && zeviz::equal(tile, N.text_1)) mode = N.tile.object();

  py::object color = guarded([&]() -> py::object {
    py::object c = zeviz::integer(call_method(self.attr(N.user32), N.GetSysColor, N.one));
    auto low_byte = [](py::handle value) { return zeviz::bit_and(value, N.n255); };
    auto shifted = [&](py::handle by) { return zeviz::shift_right(c, by); };
    py::tuple channels = zeviz::tuple_of(low_byte(c), low_byte(shifted(N.eight)), low_byte(shifted(N.n16)));
    return zeviz::remainder(N.color_format, channels);
  }, [] { return N.color_default.object(); });

  py::object mtime = guarded([&]() -> py::object {
    if (truth(path) && truth(call_method(M.os_path(), N.isfile, path))) {
      return call_method(M.os_path(), N.getmtime, path);
    }
    return N.zero.object();
  }, [] { return N.zero.object(); });

  py::dict result;
  result[N.path] = truth(mtime) ? path : N.empty.object();
  result[N.mtime] = mtime;
  result[N.mode] = mode;
  result[N.color] = color;
  return std::move(result);
}

}  // namespace yardstick
