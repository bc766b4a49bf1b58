// Pointer types to record types that a method makes anew on every call.
//
// ctypes keeps every class ever given to POINTER() in its pointer-type cache for the life of the
// process, so a record type made per call and declared in argtypes as POINTER(T) would stay
// alive, with everything it holds, after every call. A PerCallPointers held by the call gives
// POINTER(T) exactly as ctypes does (the argument types stay as declared, with their type
// checks), and when it goes out of scope, on every way out of the call, it takes back out of the
// cache each entry that it caused:
//
//     zeviz::PerCallPointers pointer(ctypes);
//     zeviz::declare_args(fn, {pointer(GUID), wintypes.attr(N.DWORD), ...});
//     fn(ctypes.attr(N.byref)(g), ...);
//
// Use it only for the types made for this call: a type that lives on (wintypes.LPWSTR) is better
// left in the cache, and an entry that was there before the call is never touched. A function
// that keeps its argument types after the call (one fetched by attribute, cached on its library)
// keeps its last pointer type alive until it is declared again: one type, not one per call.
#pragma once

#include "python.h"

#include <vector>

namespace zeviz {

class PerCallPointers {
 public:
  // `ctypes`: the module whose POINTER and cache the call uses.
  explicit PerCallPointers(py::handle ctypes);
  ~PerCallPointers();
  PerCallPointers(const PerCallPointers&) = delete;
  PerCallPointers& operator=(const PerCallPointers&) = delete;

  // ctypes.POINTER(record_type)
  py::object operator()(py::handle record_type);

 private:
  struct Entry {
    py::object cache;    // the dictionary POINTER filled
    py::object record;   // its key
    py::object pointer;  // the value POINTER put there
  };
  py::object ctypes_;
  std::vector<Entry> made_;
};

}  // namespace zeviz
