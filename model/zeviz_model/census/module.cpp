// The census module: its constants, the class CensusTaker and its methods in source order.
#include "census.h"

namespace census {

// Defined ahead of M in the same source file, so the table is initialised before M takes its
// address and that of find_defaults.
Constants N;

namespace {

using zeviz::method;

// import os
// class CensusTaker: ...
void body(zeviz::Module& m) {
  m.import(N.os);
  m.define_class(N.CensusTaker, {});
}

}  // namespace

// Each entry gives the qualified name, the parameters, the remaining local names and the defaults.
// A defaults tuple fills the last parameters, so the one-element find_defaults makes size None.
zeviz::Module M({
    "census",
    "model.zeviz_model.census",
    "model/zeviz_model/census",
    &N,
    {
        method<&init>("CensusTaker.__init__", {"self"}, {}, {nullptr}),
        method<&known_folder>("CensusTaker._known_folder", {"self", "guid_text"},
                              {"ctypes", "wintypes", "uuid", "GUID", "g", "out", "fn", "hr", "path"},
                              {nullptr}),
        method<&user_desktop>("CensusTaker.user_desktop", {"self"}, {"path", "home"}, {nullptr}),
        method<&public_desktop>("CensusTaker.public_desktop", {"self"}, {"path"}, {nullptr}),
        method<&desktop_dirs>("CensusTaker.desktop_dirs", {"self"},
                              {"user", "public", "dirs", "seen", "d", "key"}, {nullptr}),
        method<&is_public>("CensusTaker.is_public", {"self", "path"}, {"pub", "p"}, {nullptr}),
        method<&find>("CensusTaker.find", {"self", "name", "size"}, {"d", "cand"},
                      {&N.find_defaults}),
    },
    {},
    {},
    &body,
});

}  // namespace census

// Python looks for PyInit_ followed by the last part of the module's name, so this suffix must
// stay in step with "census" in the table.
PyMODINIT_FUNC PyInit_census(void) { return census::M.init(); }
