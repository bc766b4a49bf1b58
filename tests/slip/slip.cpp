// The slip module: ZEVIZ_SLIP names the slip its tables carry ("long_defaults", "defaults_not_a_tuple"),
// or none; `Slip.reach(i)` reads and `Slip.write(i)` writes shared variable i of a record of one.
#include "frame.h"

#include <cstdlib>
#include <cstring>

namespace slip {

extern zeviz::Module M;

namespace {

struct Constants : zeviz::ConstantTable {
  ZEVIZ_NAME(Slip);
  ZEVIZ_COMPOSITE(one_default, [] { return py::object(py::make_tuple(1)); });
  ZEVIZ_COMPOSITE(three_defaults, [] { return py::object(py::make_tuple(1, 2, 3)); });
  ZEVIZ_COMPOSITE(not_a_tuple, [] { return py::object(py::int_(1)); });
};

Constants N;

const zeviz::Composite* pair_defaults() {
  const char* slip = std::getenv("ZEVIZ_SLIP");
  if (slip && std::strcmp(slip, "long_defaults") == 0) return &N.three_defaults;
  if (slip && std::strcmp(slip, "defaults_not_a_tuple") == 0) return &N.not_a_tuple;
  return &N.one_default;
}

// def pair(self, a=1): return a
py::object pair(py::handle, py::handle a) { return py::reinterpret_borrow<py::object>(a); }

// def reach(self, i):
//     value = 7
//     return <shared variable i>
py::object reach(py::handle, py::handle i) {
  zeviz::Scope scope = M.make_scope(0);
  scope.set(0, py::int_(7));
  const auto index = i.cast<std::size_t>();
  return py::reinterpret_borrow<py::object>(scope.get(index));
}

// def write(self, i): <shared variable i> = 7
py::object write(py::handle, py::handle i) {
  zeviz::Scope scope = M.make_scope(0);
  scope.set(i.cast<std::size_t>(), py::int_(7));
  return py::none();
}

void body(zeviz::Module& m) { m.define_class(N.Slip, {}); }

}  // namespace

using zeviz::method;

zeviz::Module M({
    "zeviz_slip",
    "zeviz_slip",
    "tests/zeviz_slip",
    &N,
    {
        method<&pair>("Slip.pair", {"self", "a"}, {}, {pair_defaults()}),
        method<&reach>("Slip.reach", {"self", "i"}, {"value"}),
        method<&write>("Slip.write", {"self", "i"}, {"value"}),
    },
    {},
    {
        {"Slip.reach", {"value"}},
    },
    &body,
});

}  // namespace slip

PyMODINIT_FUNC PyInit_zeviz_slip(void) { return slip::M.init(); }
