/*
 * Calls methods of COM objects through their interface tables, using the ctypes module the caller
 * passes in. A pointer is first reduced to an integer address or None, then the table entry is
 * read from memory and wrapped in a function prototype. interface_call passes errors on to its
 * caller, while release_interfaces drops ordinary errors of each release and goes on.
 */
#include "interfaces.h"

#include "frame_names.h"
#include "guards.h"

namespace zeviz {
namespace {

// Every COM table starts with QueryInterface, AddRef and Release, at entries 0, 1 and 2.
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

// The pointer-sized word at `address`, or None when it is 0.
py::object word_at(py::handle ctypes, py::handle address) {
  const FrameNames& n = names();
  return ctypes.attr(n.c_void_p).attr(n.from_address)(address).attr(n.value);
}

// The function at entry `index` of the table of the object at `address` (not NULL).
py::object table_entry(py::handle ctypes, py::handle address, py::handle index) {
  const FrameNames& n = names();
  // The first word of a COM object is the address of its table. With 8-byte words, entry 2 is read
  // at vtbl + 16; with 4-byte words, at vtbl + 8.
  py::object vtbl = word_at(ctypes, address);
  if (vtbl.is_none()) raise_value_error("the COM object has no interface table (NULL)");
  py::object word = ctypes.attr(n.sizeof_)(ctypes.attr(n.c_void_p));
  py::object entry = word_at(ctypes, vtbl + word * index);
  if (entry.is_none()) raise_value_error("the interface table entry is NULL");
  return entry;
}

}  // namespace

py::object interface_address(py::handle ctypes, py::handle ptr) {
  const FrameNames& n = names();
  if (ptr.is_none()) return py::none();
  if (PyLong_Check(ptr.ptr())) {
    // A zero address becomes None, the same as the value of a null holder, so callers need a
    // single test for NULL.
    if (!truth_of(ptr)) return py::none();
    return py::reinterpret_borrow<py::object>(ptr);
  }
  const int holder = PyObject_IsInstance(ptr.ptr(), ctypes.attr(n.c_void_p).ptr());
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
  // Accepts whatever Python takes as an index and refuses a float, before any memory is read.
  py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(index_given.ptr()));
  if (!index) throw py::error_already_set();
  py::object entry = table_entry(ctypes, address, index);
  // WINFUNCTYPE(c_int, c_void_p, *argtypes)
  py::list prototype_args;
  // The result type comes first, then the object's own address, which each COM method takes ahead
  // of its declared arguments. With argtypes (c_uint,) and args (5,), the call is
  // function(address, 5). A failing HRESULT comes back as a negative int and raises nothing here.
  prototype_args.append(ctypes.attr(n.c_int));
  prototype_args.append(ctypes.attr(n.c_void_p));
  py::object types = py::reinterpret_steal<py::object>(PySequence_Tuple(argtypes.ptr()));
  if (!types) throw py::error_already_set();
  for (py::handle type : types) prototype_args.append(type);
  py::object prototype = ctypes.attr(n.WINFUNCTYPE)(*py::tuple(prototype_args));
  py::object function = prototype(entry);
  py::list call_args;
  call_args.append(address);
  for (py::handle arg : args) call_args.append(arg);
  return function(*py::tuple(call_args));
}

void release_interfaces(py::handle ctypes, py::handle ptrs) {
  const FrameNames& n = names();
  for (py::handle p : ptrs) {
    // Null entries are passed over: None, 0 and holders whose value is empty.
    if (!truth_of(p) || (!PyLong_Check(p.ptr()) && !truth_of(p.attr(n.value)))) continue;
    // One guard per pointer, so a failed release does not keep the later ones from running. An
    // address listed twice is released twice, and a holder keeps its address afterwards, so it
    // must not be used again on the strength of that reference.
    quietly([&] {
      py::object address = interface_address(ctypes, p);
      if (address.is_none()) return;
      py::object entry = table_entry(ctypes, address, py::int_(kReleaseEntry));
      py::object release = ctypes.attr(n.WINFUNCTYPE)(ctypes.attr(n.c_uint), ctypes.attr(n.c_void_p))(entry);
      release(address);
    });
  }
}

}  // namespace zeviz
