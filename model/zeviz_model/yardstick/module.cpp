// The yardstick module: its constants, the class Yardstick and its methods in source order.
#include "yardstick.h"

namespace yardstick {

Constants N;

namespace {

using zeviz::method;
using zeviz::static_method;

// import ctypes, os, threading, uuid
// from ctypes import wintypes
// class Yardstick: ...
void body(zeviz::Module& m) {
  m.import(N.ctypes);
  m.import(N.os);
  m.import(N.threading);
  m.import(N.uuid);
  m.import_from(N.ctypes, N.wintypes);
  m.define_class(N.Yardstick, {
      {"SPI_GETDESKWALLPAPER", 115},
      {"SPI_GETICONTITLELOGFONT", 31},
      {"MONITORINFOF_PRIMARY", 1},
      {"DEFAULT_ICON", 48},
  });
}

}  // namespace

zeviz::Module M({
    "yardstick",
    "model.zeviz_model.yardstick",
    "model/zeviz_model/yardstick",
    &N,
    {
        method<&init>("Yardstick.__init__", {"self"}, {"GUID", "VARIANT", "MONITORINFO", "LOGFONTW"},
                      {nullptr}),
        method<&guid>("Yardstick._guid", {"self", "text"}, {"g"}, {nullptr}),
        zeviz::static_star_method<&vcall>("Yardstick._vcall", {"ptr", "index", "argtypes"}, "args", {"vtbl", "fn"}),
        zeviz::star_method<&release>("Yardstick._release", {"self"}, "ptrs", {"p", "vtbl"}),
    },
    {},
    {},
    &body,
});

}  // namespace yardstick

PyMODINIT_FUNC PyInit_yardstick(void) { return yardstick::M.init(); }
