// The running shell's desktop view as COM reaches it: the shell-windows class (served by the
// shell's own process, CLSCTX_LOCAL_SERVER), the desktop's browser found through FindWindowSW,
// its top-level-browser service and the active folder view with its view mode, icon size and
// spacing, which a test sets.
#include "winsim/com.h"
#include "winsim/control.h"


namespace winsim {
namespace {

using com::Entry;
using com::entry;
using com::guid_from;
using com::InterfaceKind;

constexpr int SWC_DESKTOP = 8;
// With this bit set, FindWindowSW needs a non-null `out` and hands out the browser's IDispatch;
// without it only the window handle is reported.
constexpr int SWFO_NEEDDISPATCH = 1;
constexpr uint16_t VT_EMPTY = 0;
constexpr uint16_t VT_I4 = 3;
constexpr int32_t CSIDL_DESKTOP = 0;

// The caller passes this by pointer, so the layout must match the platform's x64 VARIANT: 2 bytes
// of type, 6 reserved, 16 of value, 24 in all.
struct VARIANT {
  uint16_t vt;
  uint16_t reserved[3];
  int64_t value[2];
};
static_assert(sizeof(VARIANT) == 24, "x64 layout");

// Guarded by state_mutex(). A test sets the plain values; the two object pointers are a cache
// filled by desktop_browser and desktop_view.
struct DesktopView {
  bool present = false;  // false: the shell has no desktop window (starting, restarting)
  uint32_t hwnd = 0;     // what FindWindowSW reports for it
  int32_t mode = 1;      // FVM_ICON
  int32_t icon_size = 48;
  POINT spacing{0, 0};
  com::Object* browser = nullptr;  // made when first found, kept until the reset
  com::Object* view = nullptr;
};

DesktopView& view_state() {
  static auto* v = new DesktopView;  // never destroyed: entries may run during process exit
  return *v;
}

// Assigning a fresh DesktopView also nulls the two cached pointers, so the next lookup makes new
// objects. It takes the state lock itself, so it must run with that lock free, as
// run_registered_resets ensures.
void reset_view() {
  Lock lock(state_mutex());
  view_state() = DesktopView{};
}

const GUID& sid_top_level_browser() {
  static const GUID g = guid_from("4C96BE40-915C-11CF-99D3-00AA004AE837");
  return g;
}

// A forced result for an entry that hands out an object: *out stays NULL.
bool forced(const char* name, HRESULT& status) {
  // `status` is written only when a result is forced; callers that ignore the return value must
  // set it beforehand, as GetSpacing does.
  com::Forced f{};
  if (!com::forced_result(name, f)) return false;
  status = f.status;
  return true;
}

// Declared ahead because the interface tables below take the addresses of these entries.
HRESULT GetSpacing(void* self, POINT* pt) noexcept;
HRESULT GetViewModeAndIconSize(void* self, int32_t* mode, int32_t* size) noexcept;
HRESULT QueryActiveShellView(void* self, void** out) noexcept;
HRESULT QueryService(void* self, const GUID* sid, const GUID* iid, void** out) noexcept;
HRESULT FindWindowSW(void* self, const VARIANT* loc, const VARIANT* root, int32_t sw_class, int32_t* hwnd,
                     int32_t options, void** out) noexcept;

// Slots count from IUnknown 0-2 and IDispatch 3-6; the interface's own methods start at 7, which
// puts FindWindowSW at 15. A wrong number would send the caller's call to another method.
const InterfaceKind& shell_windows_kind() {
  static const InterfaceKind k{"IShellWindows", guid_from("85CB6900-4D95-11CF-960C-0080C7F4EE85"), 18,
                               {{15, entry(&FindWindowSW)}}};
  return k;
}
const InterfaceKind& dispatch_kind() {
  static const InterfaceKind k{"IDispatch", guid_from("00020400-0000-0000-C000-000000000046"), 7, {}};
  return k;
}
const InterfaceKind& service_provider_kind() {
  static const InterfaceKind k{"IServiceProvider", guid_from("6D5140C1-7436-11CE-8034-00AA006009FA"), 4,
                               {{3, entry(&QueryService)}}};
  return k;
}
// IUnknown takes 0-2 and IOleWindow 3-4, so QueryActiveShellView, the eleventh method of
// IShellBrowser itself, is 15.
const InterfaceKind& shell_browser_kind() {
  static const InterfaceKind k{"IShellBrowser", guid_from("000214E2-0000-0000-C000-000000000046"), 18,
                               {{15, entry(&QueryActiveShellView)}}};
  return k;
}
const InterfaceKind& shell_view_kind() {
  static const InterfaceKind k{"IShellView", guid_from("000214E3-0000-0000-C000-000000000046"), 16, {}};
  return k;
}
const InterfaceKind& folder_view_kind() {
  static const InterfaceKind k{"IFolderView", guid_from("CDE725B0-CCC9-4519-917E-325D72FAB4CE"), 17,
                               {{12, entry(&GetSpacing)}}};
  return k;
}
// IFolderView2 extends IFolderView, so slots 0-16 repeat that table and GetSpacing stays at 12;
// its own methods begin at 17.
const InterfaceKind& folder_view2_kind() {
  static const InterfaceKind k{"IFolderView2", guid_from("1AF3A467-214F-4298-908E-06B03E0B39F9"), 42,
                               {{12, entry(&GetSpacing)}, {36, entry(&GetViewModeAndIconSize)}}};
  return k;
}

// The desktop's browser and view, made on first use; nullptr while the desktop has no window.
com::Object* desktop_browser() {
  {
    Lock lock(state_mutex());
    if (!view_state().present) return nullptr;
    if (view_state().browser) return view_state().browser;
  }
  // Built with the lock released; the pointer is then stored under a second lock.
  com::Object* browser = com::make_object("desktop browser", com::Owner::shell,
                                          {&dispatch_kind(), &service_provider_kind(), &shell_browser_kind()});
  Lock lock(state_mutex());
  return view_state().browser = browser;
}

// Does not look at `present`, unlike desktop_browser: a browser obtained earlier still yields its
// view after the desktop window is gone.
com::Object* desktop_view() {
  {
    Lock lock(state_mutex());
    if (view_state().view) return view_state().view;
  }
  com::Object* view = com::make_object("desktop folder view", com::Owner::shell,
                                       {&shell_view_kind(), &folder_view_kind(), &folder_view2_kind()});
  Lock lock(state_mutex());
  return view_state().view = view;
}

HRESULT FindWindowSW(void* self, const VARIANT* loc, const VARIANT* root, int32_t sw_class, int32_t* hwnd,
                     int32_t options, void** out) noexcept {
  return guarded<HRESULT>(win::E_FAIL, [&]() -> HRESULT {
    log_call("IShellWindows::FindWindowSW", self, loc ? int(loc->vt) : -1, root ? int(root->vt) : -1, sw_class,
             hwnd, options, out);
    // Cleared before any check, so every failure below leaves the caller with NULL.
    if (out) *out = nullptr;
    if (!hwnd || !loc || ((options & SWFO_NEEDDISPATCH) && !out)) return com::E_POINTER;
    *hwnd = 0;
    // A forced status comes after the pointer checks but before the class and location checks, so
    // it wins over E_NOTIMPL and E_INVALIDARG.
    HRESULT status;
    if (forced("IShellWindows::FindWindowSW", status)) return status;
    if (sw_class != SWC_DESKTOP) {
      record_unimplemented("IShellWindows::FindWindowSW(a class other than SWC_DESKTOP)");
      return win::E_NOTIMPL;
    }
    // The location is ignored for the desktop; a caller passes the desktop's CSIDL or nothing.
    const bool desktop_location = loc->vt == VT_EMPTY || (loc->vt == VT_I4 && loc->value[0] == CSIDL_DESKTOP);
    // VT_EMPTY passes whatever the value holds; VT_I4 passes with 0 and is refused with, say, 5.
    if (!desktop_location) return win::E_INVALIDARG;
    // Called without the lock, because desktop_browser takes the same non-recursive mutex.
    com::Object* browser = desktop_browser();
    // S_FALSE is a success code, so SUCCEEDED() accepts it: a caller tells a missing desktop by
    // the exact status, or by the zero handle and NULL object left here.
    if (!browser) return com::S_FALSE;
    {
      Lock lock(state_mutex());
      *hwnd = static_cast<int32_t>(view_state().hwnd);
    }
    // The same object also carries IServiceProvider and IShellBrowser, so the caller can go on
    // from this IDispatch to QueryService.
    if (options & SWFO_NEEDDISPATCH) browser->hand_out(browser->interface(dispatch_kind().iid), out);
    return win::S_OK;
  });
}

HRESULT QueryService(void* self, const GUID* sid, const GUID* iid, void** out) noexcept {
  return guarded<HRESULT>(win::E_FAIL, [&]() -> HRESULT {
    log_call("IServiceProvider::QueryService", self, sid, iid, out);
    if (!out) return com::E_POINTER;
    *out = nullptr;
    if (!sid || !iid) return win::E_INVALIDARG;
    HRESULT status;
    if (forced("IServiceProvider::QueryService", status)) return status;
    if (!com::same_guid(*sid, sid_top_level_browser())) return com::E_NOINTERFACE;  // SVC_E_UNKNOWNSERVICE
    // The browser is itself the top-level-browser service, so the request becomes an interface
    // query on the object the call came through.
    return com::object_of(self)->query(iid, out);
  });
}

HRESULT QueryActiveShellView(void* self, void** out) noexcept {
  return guarded<HRESULT>(win::E_FAIL, [&]() -> HRESULT {
    log_call("IShellBrowser::QueryActiveShellView", self, out);
    if (!out) return com::E_POINTER;
    *out = nullptr;
    HRESULT status;
    if (forced("IShellBrowser::QueryActiveShellView", status)) return status;
    com::Object* view = desktop_view();
    // Handed out as IShellView; the spacing and icon size are reached by querying the same object
    // for IFolderView or IFolderView2.
    view->hand_out(view->interface(shell_view_kind().iid), out);
    return win::S_OK;
  });
}

// A forced failure of the two value entries still writes the values: the caller must drop them.
HRESULT GetSpacing(void* self, POINT* pt) noexcept {
  return guarded<HRESULT>(win::E_FAIL, [&]() -> HRESULT {
    log_call("IFolderView::GetSpacing", self, pt);
    if (!pt) return com::E_POINTER;
    {
      Lock lock(state_mutex());
      *pt = view_state().spacing;
    }
    // S_OK stands unless a result is forced, since forced() leaves `status` alone otherwise.
    HRESULT status = win::S_OK;
    // Both folder-view tables share this function, so the name is built from the interface the
    // call came through: "IFolderView::GetSpacing" and "IFolderView2::GetSpacing" can be forced
    // separately.
    forced((std::string(static_cast<com::Interface*>(self)->kind->name) + "::GetSpacing").c_str(), status);
    return status;
  });
}

HRESULT GetViewModeAndIconSize(void* self, int32_t* mode, int32_t* size) noexcept {
  return guarded<HRESULT>(win::E_FAIL, [&]() -> HRESULT {
    log_call("IFolderView2::GetViewModeAndIconSize", self, mode, size);
    if (!mode || !size) return com::E_POINTER;
    {
      // One lock covers both reads, so a concurrent winsim_set_desktop_view cannot give the mode
      // of one setting with the icon size of another.
      Lock lock(state_mutex());
      *mode = view_state().mode;
      *size = view_state().icon_size;
    }
    HRESULT status = win::S_OK;
    forced("IFolderView2::GetViewModeAndIconSize", status);
    return status;
  });
}

// Each call makes a new object owned by the caller, whereas the browser and view belong to the
// shell and are cached.
com::Object* make_shell_windows() {
  return com::make_object("shell windows", com::Owner::caller, {&shell_windows_kind()});
}

// The constructor of the static below registers the reset step and the class during static
// initialization, before a caller can ask for either.
struct Registration {
  Registration() {
    register_reset(&reset_view);
    com::register_class(guid_from("9BA05972-F6A8-11CF-A442-00A0C90A8F39"), com::CLSCTX_LOCAL_SERVER,
                        &make_shell_windows);
  }
} registration;

}  // namespace
}  // namespace winsim

using namespace winsim;

// Replaces the values but keeps the cached browser and view, so objects already handed out report
// the new settings. Setting `present` to 0 and later to 1 brings back the same browser; only a
// reset drops it.
void winsim_set_desktop_view(int present, uint32_t hwnd, int32_t mode, int32_t icon_size, int32_t spacing_x,
                             int32_t spacing_y) {
  guarded<void>([&] {
    Lock lock(state_mutex());
    DesktopView& v = view_state();
    v.present = present != 0;
    v.hwnd = hwnd;
    v.mode = mode;
    v.icon_size = icon_size;
    v.spacing = {spacing_x, spacing_y};
  });
}
