// shell32: the icons the shell shows for paths (SHGetFileInfoW, SHGetImageList with its
// IImageList object; ExtractIconExW is not written yet).
#include <array>
#include <climits>
#include <cstring>
#include <utility>
#include <new>
#include <string>

#include "winsim/com.h"
#include "winsim/desktop.h"
#include "winsim/shell_images.h"

using winsim::gdi_pointer;
using winsim::Lock;
using winsim::state_mutex;

namespace {

constexpr UINT SHGFI_ICON = 0x100;
constexpr UINT SHGFI_LARGEICON = 0x0;
constexpr UINT SHGFI_SYSICONINDEX = 0x4000;
constexpr int SHIL_JUMBO = 4;
constexpr UINT ILD_TRANSPARENT = 0x1;
// Stands for the system image list's handle, which belongs to the system and is never freed.
constexpr DWORD_PTR kSystemImageList = 0x5A000000;

struct SHFILEINFOW {
  void* hIcon;
  int iIcon;
  DWORD dwAttributes;
  WCHAR szDisplayName[260];
  WCHAR szTypeName[80];
};

HRESULT get_icon(void* self, int index, UINT flags, void** out) {
  winsim::log_call("IImageList::GetIcon", self, index, flags, static_cast<void*>(out));
  if (!out) return winsim::com::E_POINTER;
  *out = nullptr;
  if (flags & ~ILD_TRANSPARENT) {
    winsim::record_unimplemented("IImageList::GetIcon(flags other than ILD_TRANSPARENT)");
    return win::E_NOTIMPL;
  }
  Lock lock(state_mutex());
  const winsim::ShellImage* image = winsim::shell_image(index);
  if (!image) return win::E_INVALIDARG;
  *out = gdi_pointer(winsim::new_icon(image->jumbo));  // the caller destroys it
  return win::S_OK;
}

// IImageList's 27 entries at their Windows positions; past IUnknown only GetIcon is written.
const winsim::com::InterfaceKind kImageList{"IImageList",
                                            winsim::com::guid_from("46EB5926-582E-4017-9FDF-E8998DAA0950"), 27,
                                            {{10, winsim::com::entry(&get_icon)}}};

}  // namespace

// Without SHGFI_USEFILEATTRIBUTES the shell looks at the item itself: a path that does not exist
// gets nothing. SHGFI_SYSICONINDEX answers the system image list; SHGFI_ICON a new large icon.
WINSIM_EXPORT DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD attributes, SHFILEINFOW* info, UINT info_size,
                                       UINT flags) noexcept {
  return winsim::guarded<DWORD_PTR>(0, [&]() -> DWORD_PTR {
    winsim::log_call("SHGetFileInfoW", winsim::Text{path}, attributes, static_cast<void*>(info), info_size, flags);
    if (flags != SHGFI_SYSICONINDEX && flags != (SHGFI_ICON | SHGFI_LARGEICON)) {
      winsim::record_unimplemented("SHGetFileInfoW(flags other than SHGFI_SYSICONINDEX or SHGFI_ICON)");
      return 0;
    }
    if (!path || !info || info_size < sizeof(SHFILEINFOW)) return 0;
    Lock lock(state_mutex());
    const int index = winsim::shell_image_index(path);
    if (index < 0) return 0;
    std::memset(info, 0, sizeof(SHFILEINFOW));
    info->iIcon = index;
    if (flags == SHGFI_SYSICONINDEX) return kSystemImageList;
    info->hIcon = gdi_pointer(winsim::new_icon(winsim::shell_image(index)->large));
    return 1;
  });
}

WINSIM_EXPORT HRESULT SHGetImageList(int image_list, const GUID* riid, void** out) noexcept {
  return winsim::guarded<HRESULT>(win::E_FAIL, [&]() -> HRESULT {
    winsim::log_call("SHGetImageList", image_list, riid, static_cast<void*>(out));
    if (!out) return winsim::com::E_POINTER;
    *out = nullptr;
    if (image_list < 0 || image_list > SHIL_JUMBO) return win::E_INVALIDARG;
    if (image_list != SHIL_JUMBO) {
      winsim::record_unimplemented("SHGetImageList(lists other than SHIL_JUMBO)");
      return win::E_NOTIMPL;
    }
    if (!riid || (!winsim::com::same_guid(*riid, kImageList.iid) &&
                  !winsim::com::same_guid(*riid, winsim::com::iid_unknown()))) {
      return winsim::com::E_NOINTERFACE;
    }
    // A new list object per call, the caller's: destroyed at its last Release.
    winsim::com::Object* list = winsim::com::make_object("jumbo image list", winsim::com::Owner::caller,
                                                         {&kImageList});
    list->hand_out(list->interface(kImageList.iid), out);
    return win::S_OK;
  });
}

// Icons of the resources a test registered for the file: `index` counts from 0, a negative one
// names a resource identifier; index -1 with no holders asks for the count. Small icons are the
// same pictures as the large ones. A file without registered icons has none.
WINSIM_EXPORT UINT ExtractIconExW(LPCWSTR file, int index, void** large, void** small, UINT count) noexcept {
  return winsim::guarded<UINT>(UINT_MAX, [&]() -> UINT {
    winsim::log_call("ExtractIconExW", winsim::Text{file}, index, static_cast<void*>(large),
                     static_cast<void*>(small), count);
    if (!file) return 0;
    Lock lock(state_mutex());
    const std::vector<winsim::FileIcon>* icons = winsim::file_icons(file);
    const size_t total = icons ? icons->size() : 0;
    if (index == -1 && !large && !small) return static_cast<UINT>(total);
    size_t first = total;
    if (index >= 0) {
      first = static_cast<size_t>(index);
    } else {
      for (size_t i = 0; i < total; ++i)
        if ((*icons)[i].resource_id == -index) first = i;
    }
    UINT made = 0;
    for (size_t i = first; i < total && made < count; ++i, ++made) {
      if (large) large[made] = gdi_pointer(winsim::new_icon((*icons)[i].icon));
      if (small) small[made] = gdi_pointer(winsim::new_icon((*icons)[i].icon));
    }
    return made;
  });
}
