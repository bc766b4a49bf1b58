// kernel32: GetDriveTypeW over the drive table that a test sets.
#include "winsim/kernel_objects.h"

// The root needs its trailing separator ("C:\", "\\srv\share\"); any other text, a root the
// table lacks, and NULL (winsim's current directory lies on no drive) answer 1, DRIVE_NO_ROOT_DIR.
WINSIM_EXPORT UINT GetDriveTypeW(LPCWSTR root) noexcept {
  return winsim::guarded<UINT>(0, [&]() -> UINT {
    winsim::log_call("GetDriveTypeW", winsim::Text{root});
    if (!root) return 1;
    winsim::Lock lock(winsim::state_mutex());
    return winsim::drive_type(root);
  });
}
