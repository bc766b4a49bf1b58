// The COM machinery: interface tables, IUnknown, the objects handed out with their counts, the
// class table CoCreateInstance reads, results a test forced, and their control entries.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>
#include <memory>
#include <utility>

#include "winsim/com.h"
#include "winsim/control.h"


namespace winsim::com {
namespace {

// Sets how many unwritten_entry functions are instantiated, and so the longest interface table
// that can be filled from them.
constexpr size_t kMaxEntries = 64;

// Shared by all COM calls and read or changed under the state mutex. A reset empties everything
// but the classes.
struct Registry {
  std::vector<std::unique_ptr<Object>> objects;  // in order of making; kept until the reset
  // The keys are addresses of elements inside an object's interfaces_, so that vector must not
  // grow once adopt has entered them here.
  std::unordered_map<const void*, Object*> by_interface;  // every interface pointer handed out
  std::map<std::string, Forced> forced;
  struct Class {
    GUID clsid;
    DWORD contexts;
    ClassFactory make;
  };
  std::vector<Class> classes;  // registered by the libraries, kept across resets
  int next_id = 1;
};

Registry& registry() {
  static auto* r = new Registry;  // never destroyed: entries may run during process exit
  return *r;
}

// What a program holds as an interface pointer is the address of an Interface. Its table pointer
// comes first, which is where a COM caller looks for it.
Interface* as_interface(void* self) { return static_cast<Interface*>(self); }

// Gives, for example, "IUnknown::AddRef". The same text serves the call log and, for
// QueryInterface, the look-up of a forced result, so its form must match what a test passes to
// winsim_com_force.
std::string entry_name(void* self, const char* method) {
  return std::string(as_interface(self)->kind->name) + "::" + method;
}

HRESULT query_interface_entry(void* self, const GUID* iid, void** out) noexcept {
  return guarded<HRESULT>(win::E_FAIL, [&]() -> HRESULT {
    const std::string name = entry_name(self, "QueryInterface");
    log_call(name.c_str(), self, iid, out);
    if (!out) return E_POINTER;
    *out = nullptr;
    Forced forced{};
    // A forced status skips the query, so *out stays null and no reference is counted, even when
    // the status means success.
    if (forced_result(name.c_str(), forced)) return forced.status;
    return as_interface(self)->owner->query(iid, out);
  });
}

uint32_t add_ref_entry(void* self) noexcept {
  return guarded<uint32_t>(0u, [&] {
    log_call(entry_name(self, "AddRef").c_str(), self);
    return as_interface(self)->owner->add_ref();
  });
}

uint32_t release_entry(void* self) noexcept {
  return guarded<uint32_t>(0u, [&] {
    log_call(entry_name(self, "Release").c_str(), self);
    return as_interface(self)->owner->release();
  });
}

// Entry I of a table whose behaviour is not written: listed as unimplemented (failing the test).
template <size_t I>
HRESULT unwritten_entry(void* self) noexcept {
  return guarded<HRESULT>(win::E_FAIL, [&] {
    const std::string name = std::string(as_interface(self)->kind->name) + " entry " + std::to_string(I);
    log_call(name.c_str(), self);
    record_unimplemented(name.c_str());
    return win::E_NOTIMPL;
  });
}

// Makes one function per slot. The slot number has to be part of the function, because a call
// through the table passes nothing that tells which entry was used.
template <size_t... I>
std::array<void*, sizeof...(I)> unwritten_table(std::index_sequence<I...>) {
  return {reinterpret_cast<void*>(&unwritten_entry<I>)...};
}

const std::array<void*, kMaxEntries>& unwritten_entries() {
  static const auto table = unwritten_table(std::make_index_sequence<kMaxEntries>());
  return table;
}

// Quotes text as a Python string, with a backslash before quotes and backslashes: it's becomes
// 'it\'s'.
std::string literal(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

void reset_objects() {
  std::vector<std::unique_ptr<Object>> gone;
  {
    Lock lock(state_mutex());
    // Swapping empties the registry under the lock while the objects live on in the local vector
    // until the function returns.
    gone.swap(registry().objects);
    registry().by_interface.clear();
    registry().forced.clear();
    registry().next_id = 1;
  }
  // Destroyed outside the lock: an object's destructor may take it.
}

// The constructor runs during static initialisation, which is how winsim_reset comes to run
// reset_objects.
struct ResetRegistration {
  ResetRegistration() { register_reset(&reset_objects); }
} reset_registration;

}  // namespace

// A local static is built on first use, so static initialisers in other files can call this
// whatever order they run in.
const GUID& iid_unknown() {
  static const GUID iid = guid_from("00000000-0000-0000-C000-000000000046");
  return iid;
}

GUID guid_from(const char* text) {
  GUID g{};
  unsigned d4[8];
  // All eleven fields must be read. The last eight go through unsigned because %2x writes a whole
  // unsigned int; "C000-000000000046" ends up as the bytes C0 00 00 00 00 00 00 46.
  if (std::sscanf(text, "%8x-%4hx-%4hx-%2x%2x-%2x%2x%2x%2x%2x%2x", &g.Data1, &g.Data2, &g.Data3, &d4[0], &d4[1],
                  &d4[2], &d4[3], &d4[4], &d4[5], &d4[6], &d4[7]) != 11) {
    std::fprintf(stderr, "winsim: malformed identifier text %s\n", text);
    std::abort();  // a mistake in winsim's own sources
  }
  for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<uint8_t>(d4[i]);
  return g;
}

// Comparing raw bytes works because the 4 + 2 + 2 + 8 bytes of a GUID leave no padding.
bool same_guid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// Builds the table in layers: unwritten entries first, then the three of IUnknown, then the
// written ones. With five entries and just entry 3 written, a call to entry 4 is reported as
// unimplemented instead of jumping through an empty slot.
InterfaceKind::InterfaceKind(const char* name_, const GUID& iid_, size_t entries,
                             std::initializer_list<std::pair<size_t, Entry>> written)
    : name(name_), iid(iid_) {
  if (entries < 3 || entries > kMaxEntries) {
    std::fprintf(stderr, "winsim: interface %s with %zu entries\n", name_, entries);
    std::abort();
  }
  const auto& unwritten = unwritten_entries();
  table_.assign(unwritten.begin(), unwritten.begin() + static_cast<std::ptrdiff_t>(entries));
  table_[0] = entry(&query_interface_entry);
  table_[1] = entry(&add_ref_entry);
  table_[2] = entry(&release_entry);
  for (const auto& [index, function] : written) {
    // Slots 0 to 2 belong to the shared IUnknown entries, which keep the counts, so an interface
    // may not replace them.
    if (index < 3 || index >= entries) std::abort();
    table_[index] = function;
  }
}

// Finds the interface without counting a reference. IUnknown falls back to the first interface, so
// asking through any of the object's interfaces gives the same pointer, as COM's identity rule
// demands.
void* Object::interface(const GUID& iid) {
  for (Interface& i : interfaces_) {
    if (same_guid(i.kind->iid, iid)) return &i;
  }
  if (same_guid(iid, iid_unknown()) && !interfaces_.empty()) return &interfaces_.front();
  return nullptr;
}

HRESULT Object::query(const GUID* iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!iid) return win::E_INVALIDARG;
  void* found = interface(*iid);
  if (!found) return E_NOINTERFACE;
  hand_out(found, out);
  return win::S_OK;
}

void Object::hand_out(void* pointer, void** out) {
  add_ref();
  *out = pointer;
}

// The lock is dropped before the fault is recorded. A destroyed object keeps its memory until the
// reset, which is why its id and kind can still be named.
uint32_t Object::add_ref() {
  Lock lock(state_mutex());
  if (destroyed_) {
    lock.unlock();
    record_fault("AddRef on the destroyed COM object #" + std::to_string(id_) + " (" + kind_ + ")");
    return 0;
  }
  return static_cast<uint32_t>(++refs_);
}

// For an object owned by its caller with one reference, the first Release returns 0 and marks it
// destroyed, and a second is recorded as a fault. Objects with another owner may fall to 0 and be
// referenced again.
uint32_t Object::release() {
  Lock lock(state_mutex());
  if (destroyed_ || refs_ == 0) {
    lock.unlock();
    record_fault("Release of the COM object #" + std::to_string(id_) + " (" + kind_ +
                 ") without a reference to release");
    return 0;
  }
  if (--refs_ == 0 && owner_ == Owner::caller) destroyed_ = true;  // kept until the reset
  return static_cast<uint32_t>(refs_);
}

int Object::refs() const {
  Lock lock(state_mutex());
  return refs_;
}

// Takes ownership at once, so the object is freed if a later step throws. It is registered under
// all its interface pointers and stays until the reset, whatever its count.
Object* adopt(Object* object, const char* kind, Owner owner, std::initializer_list<const InterfaceKind*> interfaces) {
  std::unique_ptr<Object> held(object);
  held->kind_ = kind;
  held->owner_ = owner;
  for (const InterfaceKind* k : interfaces) held->interfaces_.push_back(Interface{k->table(), object, k});
  Lock lock(state_mutex());
  held->id_ = registry().next_id++;
  // Runs after the last push_back, since growing the vector would move the elements whose
  // addresses are stored here.
  for (const Interface& i : held->interfaces_) registry().by_interface[&i] = object;
  registry().objects.push_back(std::move(held));
  return object;
}

// Looks the pointer up without reading through it, so an address that was not handed out gives
// null. Destroyed objects are still found until the reset.
Object* object_of(void* self) {
  if (!self) return nullptr;
  Lock lock(state_mutex());
  auto it = registry().by_interface.find(self);
  return it == registry().by_interface.end() ? nullptr : it->second;
}

// The result is copied, not used up: it applies to further calls until it is replaced or reset.
// Without one, forced is left as it was.
bool forced_result(const char* entry_name_, Forced& forced) {
  Lock lock(state_mutex());
  auto it = registry().forced.find(entry_name_);
  if (it == registry().forced.end()) return false;
  forced = it->second;
  return true;
}

void register_class(const GUID& clsid, DWORD contexts, ClassFactory make) {
  Lock lock(state_mutex());
  registry().classes.push_back({clsid, contexts, make});
}

bool find_class(const GUID& clsid, DWORD& contexts, ClassFactory& make) {
  Lock lock(state_mutex());
  // Searches in order of registration, so of two classes with the same identifier the first is
  // found.
  for (const auto& c : registry().classes) {
    if (same_guid(c.clsid, clsid)) {
      contexts = c.contexts;
      make = c.make;
      return true;
    }
  }
  return false;
}

// The description of every object made since the reset, for the control entry below.
std::string describe_objects() {
  Lock lock(state_mutex());
  std::string s = "[";
  for (const auto& o : registry().objects) {
    s += "{'id': " + std::to_string(o->id_) + ", 'kind': " + literal(o->kind_) +
         ", 'refs': " + std::to_string(o->refs_) + ", 'destroyed': " + (o->destroyed_ ? "True" : "False") +
         ", 'interfaces': {";
    for (const Interface& i : o->interfaces_) {
      s += literal(i.kind->name) + ": " + std::to_string(reinterpret_cast<uintptr_t>(&i)) + ", ";
    }
    // The trailing comma is harmless, as Python accepts it when the text is read as a literal.
    s += "}}, ";
  }
  return s + "]";
}

}  // namespace winsim::com

using namespace winsim;

size_t winsim_com_objects(char* buf, size_t cap) {
  return guarded<size_t>(0, [&]() -> size_t {
    const std::string text = com::describe_objects();
    // Copies the whole text or nothing: 10 characters need a capacity of 11. The returned length
    // leaves out the terminator, so a caller can ask first with a null buffer.
    if (buf && cap > text.size()) {
      text.copy(buf, text.size());
      buf[text.size()] = '\0';
    }
    return text.size();
  });
}

void winsim_com_force(const char* entry_name, int32_t status) {
  guarded<void>([&] {
    if (!entry_name) return;
    Lock lock(state_mutex());
    // A second call for the same entry replaces the first. The text is copied into the key, so the
    // caller may free its own.
    com::registry().forced[entry_name] = com::Forced{status};
  });
}
