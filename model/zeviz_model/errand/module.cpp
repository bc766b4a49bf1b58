// The errand module: its constants, the class Errand and its methods in source order.
#include "errand.h"

namespace errand {

// Builds the Python extension module errand, whose class Errand is put together from C++
// functions. N holds the names and constants that body, the method table in M and the method files
// use. body carries the module-level statements, M ties it to the table, and PyInit_errand hands
// control to M. N has to stay above M: globals in one source file are constructed in order, and
// M's initialiser refers to N.
Constants N;

namespace {

using zeviz::method;

// import os, time, struct, ctypes
// from ctypes import wintypes
// class Errand: ...
void body(zeviz::Module& m) {
  // These imports bind module globals that the methods look up by name through M.global when they
  // run, so dropping one breaks calls rather than the build.
  m.import(N.os);
  m.import(N.time);
  m.import(N.struct_);
  m.import(N.ctypes);
  // Importing ctypes alone does not load its wintypes submodule, and the methods fetch wintypes as
  // a global of its own.
  m.import_from(N.ctypes, N.wintypes);
  // Methods read these through self and combine the flags: delete_to_recycle ORs 64, 1024 and 16
  // to 1104, or 1108 with FOF_SILENT.
  m.define_class(N.Errand, {
      {"CF_HDROP", 15},
      {"GHND", 66},
      {"DROPEFFECT_COPY", 1},
      {"DROPEFFECT_MOVE", 2},
      {"FO_DELETE", 3},
      {"FOF_SILENT", 4},
      {"FOF_NOCONFIRMATION", 16},
      {"FOF_ALLOWUNDO", 64},
      {"FOF_NOERRORUI", 1024},
      {"SEE_MASK_NOCLOSEPROCESS", 64},
      {"SEE_MASK_NOASYNC", 256},
      {"SHOP_FILEPATH", 2},
  });
}

}  // namespace

// Parameter names follow the order of the C++ function's arguments.
zeviz::Module M({
    "errand",
    "model.zeviz_model.errand",
    "model/zeviz_model/errand",
    &N,
    {
        method<&init>("Errand.__init__", {"self"}, {"k", "u", "s"}, {nullptr}),
        method<&open_clip>("Errand._open_clip", {"self"}, {"_"}, {nullptr}),
        method<&alloc>("Errand._alloc", {"self", "data"}, {"h", "p"}, {nullptr}),
        method<&copy_files>("Errand.copy_files", {"self", "paths", "cut"},
                            {"filelist", "header", "blob", "h", "eff", "he", "cf"},
                            {&N.defaults_false}),
        method<&paste_files>("Errand.paste_files", {"self"}, {"paths", "h", "is_cut", "cf", "he", "p", "eff"},
                             {nullptr}),
        method<&delete_to_recycle>("Errand.delete_to_recycle", {"self", "paths", "silent"},
                                   {"SHFILEOPSTRUCTW", "buf", "op", "r"}, {&N.defaults_false}),
        method<&shortcut_target>("Errand.shortcut_target", {"self", "path"},
                                 {"key", "cache", "target", "psl", "ppf", "vcall", "ole32", "clsid", "iid_link",
                                  "iid_file", "buf", "p"}),
        zeviz::static_method<&guid>("Errand._guid", {"text"}, {"uuid", "GUID", "g"}),
        method<&is_local_fixed>("Errand.is_local_fixed", {"self", "path"}, {"drive", "root"}, {nullptr}),
        method<&current_user_sid>("Errand.current_user_sid", {"self"},
                                  {"adv", "token", "need", "buf", "psid", "out", "sid"}, {nullptr}),
        method<&run_elevated>("Errand.run_elevated", {"self", "exe", "params", "timeout"},
                              {"SHELLEXECUTEINFOW", "sei", "ms", "code"}, {&N.defaults_timeout}),
        method<&show_properties>("Errand.show_properties", {"self", "path"}, {}, {nullptr}),
    },
    {
        // the interface-table call that shortcut_target makes for itself
        zeviz::inner_star_function<&shortcut_target_vcall>("Errand.shortcut_target.<locals>.vcall",
                                                           "Errand.shortcut_target.vcall",
                                                           {"ptr", "index", "argtypes"}, "args", {"vtbl", "fn"}),
    },
    {},
    &body,
});

}  // namespace errand

// Python finds this function by name, PyInit_ plus the module name, so the two must change
// together.
PyMODINIT_FUNC PyInit_errand(void) { return errand::M.init(); }
