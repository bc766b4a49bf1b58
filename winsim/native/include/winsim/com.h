// COM objects that winsim hands to callers: real interface tables with every entry at its Windows
// position, IUnknown's QueryInterface/AddRef/Release on each, one reference count per object that
// a test can read, the classes CoCreateInstance can make, and per-entry results a test can force.
//
// A library makes an object kind like this:
//
//   const com::InterfaceKind kFolderView{"IFolderView", iid, 17, {{12, entry(&GetSpacing)}}};
//   auto* view = com::make_object("desktop view", com::Owner::shell, {&kShellView, &kFolderView});
//   void* p = view->interface(kFolderView.iid);   // the interface pointer, not yet counted
//   view->hand_out(p, out);                          // *out = p with one reference for the caller
//
// An entry receives the interface pointer first (`this`), then its documented arguments; the
// object behind it is com::object_of(self). Entries not written report themselves as unwritten
// (failing the test) and answer E_NOTIMPL. Objects stay in memory until winsim_reset, so a
// release too many is recorded as a fault rather than touching freed memory.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "winsim/core.h"

namespace winsim::com {

constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);

constexpr DWORD CLSCTX_INPROC_SERVER = 1;
constexpr DWORD CLSCTX_LOCAL_SERVER = 4;

// IUnknown's identifier, which every object answers.
WINSIM_CORE_API const GUID& iid_unknown();
// An identifier from its text "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (no braces).
WINSIM_CORE_API GUID guid_from(const char* text);
WINSIM_CORE_API bool same_guid(const GUID& a, const GUID& b);

using Entry = void*;
template <class F>
Entry entry(F* function) {
  return reinterpret_cast<Entry>(function);
}

// One interface: its name (for the call log and unwritten entries), identifier, the number of
// entries its table has (IUnknown's three included) and the written ones past IUnknown.
class InterfaceKind {
 public:
  WINSIM_CORE_API InterfaceKind(const char* name, const GUID& iid, size_t entries,
                                std::initializer_list<std::pair<size_t, Entry>> written);
  const char* const name;
  const GUID iid;
  void* const* table() const { return table_.data(); }

 private:
  std::vector<void*> table_;
};

class Object;

// What an interface pointer points at: the table first, as on Windows.
struct Interface {
  void* const* vtbl;
  Object* owner;
  const InterfaceKind* kind;
};

// Who holds an object's own reference. A caller's object (CoCreateInstance's) is destroyed when
// its count drops to 0; a shell object (part of the running desktop) counts only the references
// handed to callers and stays alive at 0.
enum class Owner { caller, shell };

class Object {
 public:
  virtual ~Object() = default;
  int id() const { return id_; }
  const std::string& kind() const { return kind_; }

  // The interface pointer for `iid`, or nullptr when the object has no such interface.
  WINSIM_CORE_API void* interface(const GUID& iid);
  // QueryInterface: *out = the interface, one more reference; E_NOINTERFACE and NULL otherwise.
  WINSIM_CORE_API HRESULT query(const GUID* iid, void** out);
  // *out = `pointer` (one of this object's interfaces) with one reference counted for the caller.
  WINSIM_CORE_API void hand_out(void* pointer, void** out);
  WINSIM_CORE_API uint32_t add_ref();
  WINSIM_CORE_API uint32_t release();  // a release too many is recorded as a fault
  WINSIM_CORE_API int refs() const;

 protected:
  Object() = default;

 private:
  friend Object* object_of(void* self);
  friend std::string describe_objects();
  friend WINSIM_CORE_API Object* adopt(Object* object, const char* kind, Owner owner,
                                       std::initializer_list<const InterfaceKind*> interfaces);
  int id_ = 0;
  std::string kind_;
  Owner owner_ = Owner::caller;
  int refs_ = 0;
  bool destroyed_ = false;
  std::vector<Interface> interfaces_;
};

// Registers `object` (made with new, now owned by winsim until the reset) under `kind` with its
// interfaces, and returns it. Its count starts at 0: hand_out counts the first reference.
WINSIM_CORE_API Object* adopt(Object* object, const char* kind, Owner owner,
                              std::initializer_list<const InterfaceKind*> interfaces);

// A plain object without state of its own.
inline Object* make_object(const char* kind, Owner owner, std::initializer_list<const InterfaceKind*> interfaces) {
  struct Plain : Object {};
  return adopt(new Plain, kind, owner, interfaces);
}

// The object behind an interface pointer that winsim handed out (nullptr for anything else).
WINSIM_CORE_API Object* object_of(void* self);
// Every object made since the reset, as a Python literal (the control API's answer).
std::string describe_objects();
template <class T>
T* object_as(void* self) {
  return dynamic_cast<T*>(object_of(self));
}

// A result a test forced on an entry, by its name "IShellWindows::FindWindowSW" (or
// "CoCreateInstance", "IDispatch::QueryInterface"): the entry answers `status` and hands out no
// object, its out-pointer left NULL (with S_OK: a system reporting success without an object).
// An entry that writes plain values (a size, a point) still writes them, so that a caller is seen
// to drop what a failed call wrote. False when the test forced nothing.
struct Forced {
  HRESULT status;
};
WINSIM_CORE_API bool forced_result(const char* entry_name, Forced& forced);

// The classes CoCreateInstance can make: `make` returns a new object whose count is still 0;
// `contexts` are the CLSCTX bits it is served in.
using ClassFactory = Object* (*)();
WINSIM_CORE_API void register_class(const GUID& clsid, DWORD contexts, ClassFactory make);
WINSIM_CORE_API bool find_class(const GUID& clsid, DWORD& contexts, ClassFactory& make);

}  // namespace winsim::com
