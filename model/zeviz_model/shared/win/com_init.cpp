#include "com_init.h"

#include "expressions.h"
#include "frame_names.h"
#include "guards.h"

namespace zeviz {
namespace {

constexpr long kApartmentThreaded = 2;  // COINIT_APARTMENTTHREADED

}  // namespace

py::object com_init(const Module& m, const Name& ctypes_name, py::handle self) {
  const FrameNames& n = frame_names;
  py::object tls = self.attr(n._tls);
  if (truth(zeviz::getattr(tls, n.com, boolean(false)))) return py::none();
  // The status is never examined: S_FALSE and RPC_E_CHANGED_MODE count as done, and a failed
  // start-up is not tried again on this thread.
  quietly([&] {
    py::object ctypes = m.global(ctypes_name);
    call_method(ctypes.attr(n.windll).attr(n.ole32), n.CoInitializeEx, py::none(), py::int_(kApartmentThreaded));
  });
  tls.attr(n.com) = boolean(true);
  return py::none();
}

}  // namespace zeviz
