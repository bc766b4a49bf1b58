// GDI state that user32 and gdi32 share: icons, bitmaps and device contexts. Icons and bitmaps
// hold their pixels; handles are never handed out twice in a process, so a release of a handle
// already released is told apart from one of a handle winsim never made.
#pragma once

#include <cstdint>
#include <vector>

#include "winsim/core.h"

namespace winsim {

using GdiHandle = uint32_t;

// A bitmap: 32 bits per pixel as B, G, R, A rows from the top, or 1 bit per pixel stored as one
// byte (0 or 1) per pixel, rows from the top.
struct Bitmap {
  int width = 0, height = 0;
  uint16_t bits_pixel = 32;
  std::vector<uint8_t> pixels;
};

// An icon: a colour image (none for a monochrome icon) and its mask. A colour icon's mask is
// width x height; a monochrome icon's is width x 2*height, the AND mask above the XOR mask.
struct Icon {
  int width = 0, height = 0;
  bool has_color = false, has_mask = false;
  std::vector<uint8_t> bgra;  // width * height * 4
  std::vector<uint8_t> mask;  // one byte (0 or 1) per pixel
};

enum class DcKind { screen, window, memory };
struct Dc {
  DcKind kind = DcKind::memory;
  uintptr_t window = 0;  // the window GetDC was given (0 for the screen)
};

enum class Release { released, released_before, unknown };

// All of these expect the state lock held.
WINSIM_CORE_API GdiHandle new_icon(Icon icon);
WINSIM_CORE_API const Icon* find_icon(GdiHandle h);
WINSIM_CORE_API Release destroy_icon(GdiHandle h);
WINSIM_CORE_API GdiHandle new_bitmap(Bitmap bitmap);
WINSIM_CORE_API const Bitmap* find_bitmap(GdiHandle h);
WINSIM_CORE_API Release delete_bitmap(GdiHandle h);
WINSIM_CORE_API GdiHandle new_dc(Dc dc);
WINSIM_CORE_API const Dc* find_dc(GdiHandle h);
WINSIM_CORE_API Release delete_dc(GdiHandle h);

inline GdiHandle gdi_handle(const void* p) { return static_cast<GdiHandle>(reinterpret_cast<uintptr_t>(p)); }
inline void* gdi_pointer(GdiHandle h) { return reinterpret_cast<void*>(static_cast<uintptr_t>(h)); }

}  // namespace winsim

// The records the GDI exports read and fill, with their x64 layout.
struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  void* hbmMask;
  void* hbmColor;
};
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  void* bmBits;
};
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(ICONINFO) == 32 && sizeof(BITMAP) == 32 && sizeof(BITMAPINFOHEADER) == 40, "x64 layout");

namespace win {
constexpr DWORD ERROR_INVALID_CURSOR_HANDLE = 1402;
constexpr DWORD ERROR_DC_NOT_FOUND = 1425;
}  // namespace win
