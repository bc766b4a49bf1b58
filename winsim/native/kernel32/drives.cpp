// kernel32: GetDriveTypeW over the drive table that a test sets.
#include "winsim/kernel_objects.h"

namespace {

// winsim's current directory lies on drive C: (the host's own lies on no drive).
constexpr const wchar_t* kCurrentRoot = L"C:\\";

// The root a GetDriveTypeW argument names: NULL and "\" stand for the root of the current
// directory; the "\\?\" prefix (and "\\?\UNC\" for "\\") leaves the path as it is.
std::wstring root_named(const wchar_t* text) {
  if (!text) return kCurrentRoot;
  std::wstring root = text;
  if (root == L"\\") return kCurrentRoot;
  if (root.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + root.substr(8);
  if (root.rfind(L"\\\\?\\", 0) == 0) return root.substr(4);
  return root;
}

}  // namespace

// The root needs its trailing separator ("C:\", "\\srv\share\"); any other text and a root the
// table lacks answer 1, DRIVE_NO_ROOT_DIR.
WINSIM_EXPORT UINT GetDriveTypeW(LPCWSTR root) noexcept {
  return winsim::guarded<UINT>(0, [&]() -> UINT {
    winsim::log_call("GetDriveTypeW", winsim::Text{root});
    const std::wstring named = root_named(root);
    winsim::Lock lock(winsim::state_mutex());
    return winsim::drive_type(named);
  });
}
