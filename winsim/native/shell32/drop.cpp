// shell32: files dropped on a window (WM_DROPFILES and its HDROP).
#include "winsim/core.h"

using winsim::guarded;
using winsim::not_written;

WINSIM_EXPORT void DragAcceptFiles(HWND h, BOOL accept) noexcept {
  guarded<void>([&] { not_written<void>("DragAcceptFiles", h, accept); });
}
WINSIM_EXPORT UINT DragQueryFileW(HDROP drop, UINT i, LPWSTR buf, UINT cch) noexcept {
  return guarded<UINT>([&] { return not_written<UINT>("DragQueryFileW", drop, i, buf, cch); });
}
WINSIM_EXPORT void DragFinish(HDROP drop) noexcept {
  guarded<void>([&] { not_written<void>("DragFinish", drop); });
}
