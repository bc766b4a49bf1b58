// gdi32: bitmaps and memory device contexts (CreateCompatibleDC, DeleteDC, GetObjectW, GetDIBits;
// DeleteObject of a bitmap is in region.cpp's DeleteObject).
#include <cstring>
#include <string>

#include "winsim/desktop.h"
#include "winsim/gdi.h"

using winsim::gdi_handle;
using winsim::gdi_pointer;
using winsim::Lock;
using winsim::Release;
using winsim::state_mutex;

namespace {

constexpr DWORD kBiRgb = 0, kBiBitfields = 3;
constexpr UINT kDibRgbColors = 0;

int fail(DWORD error) {
  winsim::set_last_error(error);
  return 0;
}

std::string named(const char* function, const void* handle) {
  return std::string(function) + "(" + std::to_string(gdi_handle(handle)) + ")";
}

}  // namespace

WINSIM_EXPORT void* CreateCompatibleDC(void* hdc) noexcept {
  return winsim::guarded<void*>(nullptr, [&]() -> void* {
    winsim::log_call("CreateCompatibleDC", hdc);
    if (winsim::injected_failure("CreateCompatibleDC")) return nullptr;
    Lock lock(state_mutex());
    if (hdc && !winsim::find_dc(gdi_handle(hdc))) return nullptr;
    return gdi_pointer(winsim::new_dc({winsim::DcKind::memory, 0}));
  });
}

WINSIM_EXPORT BOOL DeleteDC(void* hdc) noexcept {
  return winsim::guarded<BOOL>(0, [&]() -> BOOL {
    winsim::log_call("DeleteDC", hdc);
    Release outcome = Release::unknown;
    bool common = false;
    {
      Lock lock(state_mutex());
      const winsim::Dc* dc = winsim::find_dc(gdi_handle(hdc));
      common = dc && dc->kind != winsim::DcKind::memory;
      if (!common) outcome = winsim::delete_dc(gdi_handle(hdc));
    }
    if (common) {
      // A common context goes back with ReleaseDC; Windows leaves it in a broken state.
      winsim::record_fault(named("DeleteDC", hdc) + ": a context from GetDC");
      return 0;
    }
    if (outcome == Release::released) return 1;
    if (outcome == Release::released_before) winsim::record_fault(named("DeleteDC", hdc) + ": deleted twice");
    return 0;
  });
}

// Bitmaps only: for any other object, or a buffer smaller than BITMAP, 0.
WINSIM_EXPORT int GetObjectW(void* object, int size, void* out) noexcept {
  return winsim::guarded<int>(0, [&]() -> int {
    winsim::log_call("GetObjectW", object, size, out);
    if (winsim::injected_failure("GetObjectW")) return 0;
    Lock lock(state_mutex());
    const winsim::Bitmap* bitmap = winsim::find_bitmap(gdi_handle(object));
    if (!bitmap) return 0;
    if (!out) return static_cast<int>(sizeof(BITMAP));
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    BITMAP bm{};
    bm.bmWidth = bitmap->width;
    bm.bmHeight = bitmap->height;
    bm.bmWidthBytes = ((bitmap->width * bitmap->bits_pixel + 15) / 16) * 2;  // device bitmaps: WORD rows
    bm.bmPlanes = 1;
    bm.bmBitsPixel = bitmap->bits_pixel;
    std::memcpy(out, &bm, sizeof bm);
    return static_cast<int>(sizeof bm);
  });
}

// Reads lines of a bitmap as an uncompressed 32-bit DIB: rows from the top for a negative
// biHeight, from the bottom otherwise, `start` counting from the DIB's first row either way; a
// monochrome bitmap gives black and white with 0 in the fourth byte, a 32-bit one keeps its
// alpha. Returns the number of lines copied, 0 on failure. With no bits and a bit count of 0 it
// fills in the header only (bottom-up, without a colour table; a 32-bit bitmap reports
// BI_BITFIELDS, as Windows does) and answers the bitmap's height.
WINSIM_EXPORT int GetDIBits(void* hdc, void* hbm, UINT start, UINT lines, void* bits, BITMAPINFOHEADER* info,
                            UINT usage) noexcept {
  return winsim::guarded<int>(0, [&]() -> int {
    winsim::log_call("GetDIBits", hdc, hbm, start, lines, bits, static_cast<void*>(info), usage);
    if (winsim::injected_failure("GetDIBits")) return fail(win::ERROR_INVALID_PARAMETER);
    if (!info || info->biSize < sizeof(BITMAPINFOHEADER)) return fail(win::ERROR_INVALID_PARAMETER);
    if (!bits && info->biBitCount == 0) {
      Lock lock(state_mutex());
      if (!winsim::find_dc(gdi_handle(hdc))) return fail(win::ERROR_INVALID_PARAMETER);
      const winsim::Bitmap* bitmap = winsim::find_bitmap(gdi_handle(hbm));
      if (!bitmap) return fail(win::ERROR_INVALID_PARAMETER);
      const DWORD row_bytes = ((DWORD(bitmap->width) * bitmap->bits_pixel + 31) / 32) * 4;
      info->biWidth = bitmap->width;
      info->biHeight = bitmap->height;
      info->biPlanes = 1;
      info->biBitCount = static_cast<WORD>(bitmap->bits_pixel);
      info->biCompression = bitmap->bits_pixel == 32 ? kBiBitfields : kBiRgb;
      info->biSizeImage = row_bytes * DWORD(bitmap->height);
      info->biXPelsPerMeter = info->biYPelsPerMeter = 0;
      info->biClrUsed = info->biClrImportant = 0;
      return bitmap->height;
    }
    if (!bits) {
      winsim::record_unimplemented("GetDIBits(colour table query)");
      return 0;
    }
    if (usage != kDibRgbColors || info->biBitCount != 32 || info->biCompression != kBiRgb) {
      winsim::record_unimplemented("GetDIBits(format other than 32-bit BI_RGB)");
      return 0;
    }
    Lock lock(state_mutex());
    if (!winsim::find_dc(gdi_handle(hdc))) return fail(win::ERROR_INVALID_PARAMETER);
    const winsim::Bitmap* bitmap = winsim::find_bitmap(gdi_handle(hbm));
    if (!bitmap || info->biHeight == 0 || info->biWidth <= 0) return fail(win::ERROR_INVALID_PARAMETER);
    if (info->biWidth != bitmap->width) {
      lock.unlock();
      winsim::record_unimplemented("GetDIBits(width other than the bitmap's)");
      return 0;
    }
    const bool top_down = info->biHeight < 0;
    const long dib_height = top_down ? -static_cast<long>(info->biHeight) : info->biHeight;
    const long available = std::min<long>(bitmap->height, dib_height) - static_cast<long>(start);
    const long count = std::min<long>(static_cast<long>(lines), available);
    if (count <= 0) return fail(win::ERROR_INVALID_PARAMETER);
    const size_t row_bytes = static_cast<size_t>(bitmap->width) * 4;
    auto* out = static_cast<uint8_t*>(bits);
    for (long i = 0; i < count; ++i) {
      const long scan = static_cast<long>(start) + i;  // scan lines count from the DIB's first row
      const long row = top_down ? scan : bitmap->height - 1 - scan;
      uint8_t* dst = out + static_cast<size_t>(i) * row_bytes;
      if (bitmap->bits_pixel == 32) {
        std::memcpy(dst, bitmap->pixels.data() + static_cast<size_t>(row) * row_bytes, row_bytes);
      } else {
        const uint8_t* src = bitmap->pixels.data() + static_cast<size_t>(row) * bitmap->width;
        for (int x = 0; x < bitmap->width; ++x) {
          const uint8_t v = src[x] ? 0xFF : 0x00;
          dst[4 * x] = dst[4 * x + 1] = dst[4 * x + 2] = v;
          dst[4 * x + 3] = 0;
        }
      }
    }
    return static_cast<int>(count);
  });
}
