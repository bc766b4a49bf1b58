#include "per_call_pointers.h"

#include "expressions.h"
#include "frame_names.h"

namespace zeviz {

PerCallPointers::PerCallPointers(py::handle ctypes)
    : ctypes_(py::reinterpret_borrow<py::object>(ctypes)) {}

py::object PerCallPointers::operator()(py::handle record_type) {
  // A stand-in ctypes without the cache has nothing to take back.
  py::object cache = zeviz::getattr(ctypes_, frame_names._pointer_type_cache, py::none());
  bool fresh = false;
  if (PyDict_Check(cache.ptr())) {
    const int present = PyDict_Contains(cache.ptr(), record_type.ptr());
    if (present < 0) throw py::error_already_set();
    fresh = !present;
  }
  py::object pointer = ctypes_.attr(frame_names.POINTER)(record_type);
  if (fresh) made_.push_back({cache, py::reinterpret_borrow<py::object>(record_type), pointer});
  return pointer;
}

PerCallPointers::~PerCallPointers() {
  if (made_.empty()) return;
  stop_if_thread_ending();
  // Runs while an error may be on its way out of the call: it is held aside and left as it was.
  PyObject *type, *value, *traceback;
  PyErr_Fetch(&type, &value, &traceback);
  for (const Entry& entry : made_) {
    // Only POINTER's own entry goes: a caller may have put another one there meanwhile.
    PyObject* current = PyDict_GetItemWithError(entry.cache.ptr(), entry.record.ptr());
    if (current == entry.pointer.ptr()) {
      // Deleting a present key of a dictionary allocates nothing; should it still fail, the
      // entry stays, which costs memory and changes no result.
      if (PyDict_DelItem(entry.cache.ptr(), entry.record.ptr()) < 0) PyErr_Clear();
    } else if (!current) {
      PyErr_Clear();
    }
  }
  PyErr_Restore(type, value, traceback);
}

}  // namespace zeviz
