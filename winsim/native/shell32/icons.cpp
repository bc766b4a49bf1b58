// shell32: the icons the shell shows for paths (SHGetFileInfoW, SHGetImageList with its
// IImageList object; ExtractIconExW is not written yet).
#include <array>
#include <climits>
#include <cstring>
#include <utility>
#include <new>
#include <string>

#include "winsim/desktop.h"
#include "winsim/shell_images.h"

using winsim::gdi_pointer;
using winsim::Lock;
using winsim::state_mutex;

namespace {

using ULONG = uint32_t;
constexpr UINT SHGFI_ICON = 0x100;
constexpr UINT SHGFI_LARGEICON = 0x0;
constexpr UINT SHGFI_SYSICONINDEX = 0x4000;
constexpr int SHIL_JUMBO = 4;
constexpr UINT ILD_TRANSPARENT = 0x1;
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
// Stands for the system image list's handle, which belongs to the system and is never freed.
constexpr DWORD_PTR kSystemImageList = 0x5A000000;

struct SHFILEINFOW {
  void* hIcon;
  int iIcon;
  DWORD dwAttributes;
  WCHAR szDisplayName[260];
  WCHAR szTypeName[80];
};

constexpr GUID kIID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID kIID_IImageList = {0x46EB5926, 0x582E, 0x4017, {0x9F, 0xDF, 0xE8, 0x99, 0x8D, 0xAA, 0x09, 0x50}};

bool same(const GUID* a, const GUID& b) { return a && std::memcmp(a, &b, sizeof b) == 0; }

// An IImageList of the jumbo list: the table pointer first, as every COM object.
struct ImageList {
  void* const* vtbl;
};

std::string named(const char* method, const void* object) {
  return std::string("IImageList::") + method + "(" + std::to_string(reinterpret_cast<uintptr_t>(object)) + ")";
}

HRESULT query_interface(ImageList* self, const GUID* riid, void** out);
ULONG add_ref(ImageList* self);
ULONG release(ImageList* self);
HRESULT get_icon(ImageList* self, int index, UINT flags, void** out);

// Entries not written: listed as unimplemented, E_NOTIMPL.
template <int Entry>
HRESULT not_written_entry(ImageList* self) {
  winsim::log_call("IImageList::entry", static_cast<void*>(self), Entry);
  winsim::record_unimplemented(("IImageList entry " + std::to_string(Entry)).c_str());
  return win::E_NOTIMPL;
}

template <int... I>
constexpr auto table(std::integer_sequence<int, I...>) {
  return std::array<void*, sizeof...(I)>{reinterpret_cast<void*>(&not_written_entry<I>)...};
}

// IImageList's 27 entries at their Windows positions: 0 QueryInterface, 1 AddRef, 2 Release,
// 10 GetIcon written; the rest (Add, ReplaceIcon, Draw, GetImageCount, ...) not.
const std::array<void*, 27> kTable = [] {
  auto t = table(std::make_integer_sequence<int, 27>());
  t[0] = reinterpret_cast<void*>(&query_interface);
  t[1] = reinterpret_cast<void*>(&add_ref);
  t[2] = reinterpret_cast<void*>(&release);
  t[10] = reinterpret_cast<void*>(&get_icon);
  return t;
}();

HRESULT query_interface(ImageList* self, const GUID* riid, void** out) {
  winsim::log_call("IImageList::QueryInterface", static_cast<void*>(self), riid, static_cast<void*>(out));
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!same(riid, kIID_IUnknown) && !same(riid, kIID_IImageList)) return E_NOINTERFACE;
  if (winsim::com_add_ref(self) < 0) {
    winsim::record_fault(named("QueryInterface", self) + ": the object was already released");
    return win::E_FAIL;
  }
  *out = self;
  return win::S_OK;
}

ULONG add_ref(ImageList* self) {
  winsim::log_call("IImageList::AddRef", static_cast<void*>(self));
  const long count = winsim::com_add_ref(self);
  if (count < 0) {
    winsim::record_fault(named("AddRef", self) + ": the object was already released");
    return 0;
  }
  return static_cast<ULONG>(count);
}

// The object's memory is kept after its last release, so that a release too many is seen as
// one instead of reading freed memory.
ULONG release(ImageList* self) {
  winsim::log_call("IImageList::Release", static_cast<void*>(self));
  const long count = winsim::com_release(self);
  if (count < 0) {
    winsim::record_fault(named("Release", self) + ": released once too often");
    return 0;
  }
  return static_cast<ULONG>(count);
}

HRESULT get_icon(ImageList* self, int index, UINT flags, void** out) {
  winsim::log_call("IImageList::GetIcon", static_cast<void*>(self), index, flags, static_cast<void*>(out));
  if (!out) return E_POINTER;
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
    if (!out) return E_POINTER;
    *out = nullptr;
    if (image_list < 0 || image_list > SHIL_JUMBO) return win::E_INVALIDARG;
    if (image_list != SHIL_JUMBO) {
      winsim::record_unimplemented("SHGetImageList(lists other than SHIL_JUMBO)");
      return win::E_NOTIMPL;
    }
    if (!same(riid, kIID_IImageList) && !same(riid, kIID_IUnknown)) return E_NOINTERFACE;
    auto* list = new ImageList{kTable.data()};  // kept after its last release (see release)
    winsim::com_register(list, "IImageList");
    *out = list;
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
