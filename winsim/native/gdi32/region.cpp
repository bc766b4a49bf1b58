// gdi32: regions.
#include "winsim/core.h"

using winsim::guarded;
using winsim::not_written;

WINSIM_EXPORT HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h) noexcept {
  return guarded<HRGN>([&] { return not_written<HRGN>("CreateRoundRectRgn", x1, y1, x2, y2, w, h); });
}
