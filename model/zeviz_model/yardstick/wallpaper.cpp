// What lies behind the desktop icons: the wallpaper's file and time, its fitting mode and the
// desktop colour.
#include "imports.h"
#include "yardstick.h"

namespace yardstick {

using zeviz::guarded;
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
  py::object ctypes = M.global(N.ctypes);
  py::object path = guarded([&]() -> py::object {
    py::object buf = ctypes.attr(N.create_unicode_buffer)(N.n1024);
    self.attr(N.user32).attr(N.SystemParametersInfoW)(self.attr(N.SPI_GETDESKWALLPAPER), N.n1024, buf, N.zero);
    py::object text = buf.attr(N.value);
    return truth(text) ? text : N.empty.object();
  }, [] { return N.empty.object(); });

  py::object style = N.style_default.object(), tile = N.tile_default.object();
  guarded([&] {
    py::object winreg = zeviz::import_module(M, N.winreg);
    py::object opened = winreg.attr(N.OpenKey)(winreg.attr(N.HKEY_CURRENT_USER), N.desktop_key);
    py::object exit = opened.attr(N.__exit__);
    py::object key = opened.attr(N.__enter__)();
    zeviz::with_cleanup(
        [&] {
          auto read = [&](const zeviz::Name& name) {
            py::object data = winreg.attr(N.QueryValueEx)(key, name)[py::int_(0)];
            return owned(PyObject_Str(data.ptr())).attr(N.strip)();
          };
          style = read(N.WallpaperStyle);
          tile = read(N.TileWallpaper);
        },
        [&] { exit(py::none(), py::none(), py::none()); });
  }, [] {});

  py::object mode = N.modes.attr(N.get)(style, N.center);
  if (style.equal(N.text_0) && tile.equal(N.text_1)) mode = N.tile.object();

  py::object color = guarded([&]() -> py::object {
    py::object c = zeviz::integer(self.attr(N.user32).attr(N.GetSysColor)(N.one));
    auto channel = [&](int shift) {
      py::object shifted = owned(PyNumber_Rshift(c.ptr(), py::int_(shift).ptr()));
      return owned(PyNumber_And(shifted.ptr(), N.n255.ptr()));
    };
    py::tuple channels = py::make_tuple(channel(0), channel(8), channel(16));
    return owned(PyNumber_Remainder(N.color_format.ptr(), channels.ptr()));
  }, [] { return N.color_default.object(); });

  py::object mtime = guarded([&]() -> py::object {
    py::object os_path = M.global(N.os).attr(N.path);
    if (truth(path) && truth(os_path.attr(N.isfile)(path))) return os_path.attr(N.getmtime)(path);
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
