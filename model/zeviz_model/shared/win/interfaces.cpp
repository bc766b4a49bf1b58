#include "interfaces.h"

#include "expressions.h"
#include "frame_names.h"
#include "guards.h"

#include <cstddef>
#include <vector>

namespace zeviz {
namespace {

constexpr long kReleaseEntry = 2;

const FrameNames& names() { return frame_names; }

// Raised as the interpreter's own error, so that a guard sees it.
[[noreturn]] void raise_value_error(const char* message) {
  PyErr_SetString(PyExc_ValueError, message);
  throw py::error_already_set();
}

bool truth_of(py::handle value) {
  const int result = PyObject_IsTrue(value.ptr());
  if (result < 0) throw py::error_already_set();
  return result != 0;
}

// The arguments of a call whose count is known only at run time, laid out as a vectorcall takes
// them, with the free slot in front; borrowed: the caller keeps every one alive over the call.
class ArgumentStack {
 public:
  explicit ArgumentStack(std::size_t count) {
    if (count + 1 > kInline) {
      heap_.resize(count + 1);
      slots_ = heap_.data();
    }
    slots_[0] = nullptr;
  }
  ArgumentStack(const ArgumentStack&) = delete;
  ArgumentStack& operator=(const ArgumentStack&) = delete;

  void push(py::handle argument) { slots_[++count_] = argument.ptr(); }
  void push_all(py::handle tuple) {
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(tuple.ptr()); ++i) push(PyTuple_GET_ITEM(tuple.ptr(), i));
  }
  py::object call(py::handle callable) {
    return owned(PyObject_Vectorcall(callable.ptr(), slots_ + 1, count_ | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr));
  }

 private:
  static constexpr std::size_t kInline = 16;
  PyObject* inline_[kInline];
  std::vector<PyObject*> heap_;
  PyObject** slots_ = inline_;
  std::size_t count_ = 0;
};

// The pointer-sized word at `address`, or None when it is 0.
py::object word_at(py::handle ctypes, py::handle address) {
  const FrameNames& n = names();
  return call_method(module_attribute(ctypes, n.c_void_p), n.from_address, address).attr(n.value);
}

// The function at entry `index` of the table of the object at `address` (not NULL).
py::object table_entry(py::handle ctypes, py::handle address, py::handle index) {
  py::object vtbl = word_at(ctypes, address);
  if (vtbl.is_none()) raise_value_error("the COM object has no interface table (NULL)");
  // The entries are pointer-sized words; the offset is counted with the interpreter's integers,
  // so that any index reads where the Python's indexing would.
  py::object word = owned(PyLong_FromSize_t(sizeof(void*)));
  py::object entry = word_at(ctypes, vtbl + word * index);
  if (entry.is_none()) raise_value_error("the interface table entry is NULL");
  return entry;
}

}  // namespace

py::object interface_address(py::handle ctypes, py::handle ptr) {
  const FrameNames& n = names();
  if (ptr.is_none()) return py::none();
  if (PyLong_Check(ptr.ptr())) {
    if (!truth_of(ptr)) return py::none();
    return py::reinterpret_borrow<py::object>(ptr);
  }
  const int holder = PyObject_IsInstance(ptr.ptr(), module_attribute(ctypes, n.c_void_p).ptr());
  if (holder < 0) throw py::error_already_set();
  if (!holder) {
    PyErr_Format(PyExc_TypeError, "an interface pointer must be an integer address or a pointer holder, not %.100s",
                 Py_TYPE(ptr.ptr())->tp_name);
    throw py::error_already_set();
  }
  return ptr.attr(n.value);
}

py::object interface_call(py::handle ctypes, py::handle ptr, py::handle index_given, py::handle argtypes,
                          py::handle args) {
  const FrameNames& n = names();
  py::object address = interface_address(ctypes, ptr);
  if (address.is_none()) raise_value_error("NULL interface pointer");
  py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(index_given.ptr()));
  if (!index) throw py::error_already_set();
  py::object entry = table_entry(ctypes, address, index);
  // WINFUNCTYPE(c_int, c_void_p, *argtypes)
  py::object c_int = module_attribute(ctypes, n.c_int), c_void_p = module_attribute(ctypes, n.c_void_p);
  py::object types = py::reinterpret_steal<py::object>(PySequence_Tuple(argtypes.ptr()));
  if (!types) throw py::error_already_set();
  ArgumentStack prototype_args(2 + PyTuple_GET_SIZE(types.ptr()));
  prototype_args.push(c_int);
  prototype_args.push(c_void_p);
  prototype_args.push_all(types);
  py::object prototype = prototype_args.call(module_attribute(ctypes, n.WINFUNCTYPE));
  py::object function = call(prototype, entry);
  // fn(ptr, *args)
  py::object extra = py::reinterpret_steal<py::object>(PySequence_Tuple(args.ptr()));
  if (!extra) throw py::error_already_set();
  ArgumentStack call_args(1 + PyTuple_GET_SIZE(extra.ptr()));
  call_args.push(address);
  call_args.push_all(extra);
  return call_args.call(function);
}

void release_interfaces(py::handle ctypes, py::handle ptrs) {
  const FrameNames& n = names();
  for (py::handle p : ptrs) {
    if (!truth_of(p) || !truth_of(p.attr(n.value))) continue;
    quietly([&] {
      py::object address = interface_address(ctypes, p);
      if (address.is_none()) return;
      py::object entry = table_entry(ctypes, address, py::int_(kReleaseEntry));
      py::object release = call(call_method(ctypes, n.WINFUNCTYPE, module_attribute(ctypes, n.c_uint),
                                            module_attribute(ctypes, n.c_void_p)),
                                entry);
      call(release, address);
    });
  }
}

}  // namespace zeviz
