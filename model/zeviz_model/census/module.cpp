// The census module: its constants, the class CensusTaker and its methods in source order.
#include "census.h"

namespace census {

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

zeviz::Module M({
    "census",
    "model.zeviz_model.census",
    "model/zeviz_model/census",
    &N,
    {
        method<&init>("CensusTaker.__init__", {"self"}, {}, {nullptr, 12}),
        method<&known_folder>("CensusTaker._known_folder", {"self", "guid_text"},
                              {"ctypes", "wintypes", "uuid", "GUID", "g", "out", "fn", "hr", "path"},
                              {nullptr, 15}),
        method<&user_desktop>("CensusTaker.user_desktop", {"self"}, {"path", "home"}, {nullptr, 42}),
        method<&public_desktop>("CensusTaker.public_desktop", {"self"}, {"path"}, {nullptr, 49}),
        method<&desktop_dirs>("CensusTaker.desktop_dirs", {"self"},
                              {"user", "public", "dirs", "seen", "d", "key"}, {nullptr, 55}),
        method<&is_public>("CensusTaker.is_public", {"self", "path"}, {"pub", "p"}, {nullptr, 70}),
        method<&find>("CensusTaker.find", {"self", "name", "size"}, {"d", "cand"},
                      {&N.find_defaults, 78}),
    },
    {},
    {},
    &body,
});

}  // namespace census

PyMODINIT_FUNC PyInit_census(void) { return census::M.init(); }
