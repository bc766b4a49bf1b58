// The yardstick module: its constants, the class Yardstick and its methods in source order.
#include "yardstick.h"

namespace yardstick {

// Builds the Python module from two globals that the sibling sources share: N supplies names and
// constant values, and M ties the C++ functions to their Python signatures. Loading enters through
// the export at the bottom, which hands control to M. N is defined ahead of M because globals in
// one source file are initialized in definition order, and M's constructor receives N's address.
Constants N;

namespace {

using zeviz::method;
using zeviz::static_method;

// import ctypes, os, threading, uuid
// from ctypes import wintypes
// class Yardstick: ...
void body(zeviz::Module& m) {
  // The methods fetch these imports through M.global when they run. winreg is left out because the
  // methods that need it import it inside their own guards, so a failed import there yields a
  // default instead of stopping the module from loading.
  m.import(N.ctypes);
  m.import(N.os);
  m.import(N.threading);
  m.import(N.uuid);
  m.import_from(N.ctypes, N.wintypes);
  // The methods read these through self. For example, a monitor whose dwFlags is 1 gives 1 & 1 = 1
  // and counts as primary, while 0 gives 0 and does not.
  m.define_class(N.Yardstick, {
      {"SPI_GETDESKWALLPAPER", 115},
      {"SPI_GETICONTITLELOGFONT", 31},
      {"MONITORINFOF_PRIMARY", 1},
      {"DEFAULT_ICON", 48},
  });
}

}  // namespace

// The scope entry near the end names the three values that monitors stores before creating _cb,
// which reads them back on each call.
zeviz::Module M({
    "yardstick",
    "model.zeviz_model.yardstick",
    "model/zeviz_model/yardstick",
    &N,
    {
        method<&init>("Yardstick.__init__", {"self"}, {"GUID", "VARIANT", "MONITORINFO", "LOGFONTW"}),
        method<&guid>("Yardstick._guid", {"self", "text"}, {"g"}),
        zeviz::static_star_method<&vcall>("Yardstick._vcall", {"ptr", "index", "argtypes"}, "args", {"vtbl", "fn"}),
        zeviz::star_method<&release>("Yardstick._release", {"self"}, "ptrs", {"p", "vtbl"}),
        method<&com_init>("Yardstick._com_init", {"self"}, {}),
        method<&system_dpi>("Yardstick.system_dpi", {"self"}, {"d"}),
        method<&folder_view_metrics>("Yardstick._folder_view_metrics", {"self"},
                                     {"ole32", "sw", "disp", "sp", "sb", "sv", "fv", "loc", "empty", "hwnd", "mode",
                                      "size", "pt", "genexpr"}),
        method<&registry_icon_size>("Yardstick._registry_icon_size", {"self"}, {"winreg", "key", "value", "_"}),
        method<&label_font>("Yardstick.label_font", {"self"}, {"lf", "fn", "px"}),
        method<&icon_metrics>("Yardstick.icon_metrics", {"self"},
                              {"family", "font_px", "weight", "got", "scale", "size", "cell_w", "cell_h", "live",
                               "min_w", "min_h"}),
        method<&monitors>("Yardstick.monitors", {"self"}, {"out", "dpi_fn", "_cb", "w", "h"}),
        static_method<&monitor_for_point>("Yardstick.monitor_for_point", {"monitors", "x", "y"},
                                          {"best", "best_d", "m", "dx", "dy", "d"}),
        method<&wallpaper>("Yardstick.wallpaper", {"self"},
                           {"path", "buf", "style", "tile", "winreg", "key", "mode", "c", "color", "mtime"}),
    },
    {
        zeviz::inner_function<&folder_view_metrics_genexpr>("Yardstick._folder_view_metrics.<locals>.genexpr",
                                                            "Yardstick._folder_view_metrics.genexpr", {".0"}, {"_"}),
        zeviz::inner_function<&monitors_cb>("Yardstick.monitors.<locals>._cb", "Yardstick.monitors._cb",
                                            {"hmon", "hdc", "lprc", "lparam"}, {"mi", "dpi", "dx", "dy"}),
        zeviz::lambda_function<&monitors_sort_key>("Yardstick.monitors.<locals>.<lambda>",
                                                   "Yardstick.monitors.lambda1", "lambda1", {"m"}),
    },
    {
        {"Yardstick.monitors", {"self", "out", "dpi_fn"}},
    },
    &body,
});

}  // namespace yardstick

// The interpreter finds this function by its name, PyInit_ plus the module's last name component,
// so renaming either alone breaks the import.
PyMODINIT_FUNC PyInit_yardstick(void) { return yardstick::M.init(); }
