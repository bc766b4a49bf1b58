// shell32: the icons the shell shows for paths (SHGetFileInfoW, SHGetImageList, ExtractIconExW).
#include <climits>
#include "winsim/desktop.h"

WINSIM_EXPORT DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD attributes, void* info, UINT info_size,
                                       UINT flags) noexcept {
  return winsim::guarded<DWORD_PTR>(0, [&] {
    return winsim::not_written<DWORD_PTR>("SHGetFileInfoW", winsim::Text{path}, attributes, info, info_size, flags);
  });
}

WINSIM_EXPORT HRESULT SHGetImageList(int image_list, const GUID* riid, void** out) noexcept {
  return winsim::guarded<HRESULT>(win::E_FAIL, [&]() -> HRESULT {
    winsim::not_written<void>("SHGetImageList", image_list, riid, out);
    if (out) *out = nullptr;
    return win::E_NOTIMPL;  // 0 would be S_OK
  });
}

WINSIM_EXPORT UINT ExtractIconExW(LPCWSTR file, int index, void** large, void** small, UINT count) noexcept {
  return winsim::guarded<UINT>(UINT_MAX, [&] {
    return winsim::not_written<UINT>("ExtractIconExW", winsim::Text{file}, index, large, small, count);
  });
}
