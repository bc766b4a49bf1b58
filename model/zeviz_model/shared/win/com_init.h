// COM start-up on the calling thread, once per thread and instance, for every module whose
// instances keep a thread-local store `_tls` (glyphsmith and yardstick carry the same method).
#pragma once

#include "module.h"

namespace zeviz {

// The body of `_com_init(self)`; `ctypes` names the module's global of the foreign-function layer,
// looked up inside the guard at the moment of use:
//     if getattr(self._tls, "com", False):
//         return
//     try:
//         ctypes.windll.ole32.CoInitializeEx(None, 2)
//     except Exception:
//         pass
//     self._tls.com = True
py::object com_init(const Module& m, const Name& ctypes, py::handle self);

}  // namespace zeviz
