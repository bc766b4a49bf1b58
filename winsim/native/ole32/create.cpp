// ole32: CoCreateInstance over the classes that winsim's libraries registered.
#include "ole32.h"
#include "winsim/com.h"

namespace com = winsim::com;

namespace {
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
}

WINSIM_EXPORT HRESULT CoCreateInstance(const GUID* clsid, void* outer, DWORD context, const GUID* iid,
                                       void** out) noexcept {
  return winsim::guarded<HRESULT>(win::E_FAIL, [&]() -> HRESULT {
    winsim::log_call("CoCreateInstance", clsid, outer, context, iid, out);
    if (!out) return com::E_POINTER;
    *out = nullptr;
    if (!clsid || !iid) return win::E_INVALIDARG;
    if (!ole32::com_started_on_this_thread()) return CO_E_NOTINITIALIZED;
    com::Forced forced{};
    if (com::forced_result("CoCreateInstance", forced)) return forced.status;
    if (outer) return com::CLASS_E_NOAGGREGATION;
    DWORD served = 0;
    com::ClassFactory make = nullptr;
    if (!com::find_class(*clsid, served, make) || !(served & context)) return com::REGDB_E_CLASSNOTREG;
    com::Object* object = make();
    // The creation's own reference, dropped once the caller holds its interface (or none was found,
    // which destroys the object again).
    object->add_ref();
    const HRESULT status = object->query(iid, out);
    object->release();
    return status;
  });
}
