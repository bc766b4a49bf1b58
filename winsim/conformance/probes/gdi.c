/* Icons, bitmaps and device contexts, and the drive types: GetIconInfo, DestroyIcon, GetObjectW,
   GetDIBits, DeleteObject, GetDC, ReleaseDC, CreateCompatibleDC, DeleteDC, GetDriveTypeW. */
#include "probe.h"

/* A 16x16 icon: colour pixels B,G,R,A = (i, 2i, 3i, 255) for pixel i (mod 256), AND mask 0;
   or a monochrome one (a mask twice the height) when `colour` is 0. */
static HICON make_icon(int colour) {
  /* The negative height makes the bitmap top-down, so pixel i lies in row i / 16 and column i %
     16. Pixel 17 is the second pixel of the second row. */
  BITMAPINFO bi = {{sizeof(BITMAPINFOHEADER), 16, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0}};
  void *bits = NULL;
  HBITMAP color = NULL;
  if (colour) {
    /* The pixel memory belongs to the bitmap and goes away with it, so it is written here and not
       freed separately. */
    color = CreateDIBSection(NULL, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    unsigned char *p = bits;
    for (int i = 0; i < 256; ++i) {
      /* The casts keep the low byte only. Pixel 100 gets blue 100, green 200 and red 44, since 300
         - 256 = 44. */
      p[4 * i] = (unsigned char)i;
      p[4 * i + 1] = (unsigned char)(2 * i);
      p[4 * i + 2] = (unsigned char)(3 * i);
      p[4 * i + 3] = 255;
    }
  }
  /* A row of 16 one-bit pixels takes 2 bytes, so 32 rows need 64. The colour icon's mask reads
     only the first 32 of them. */
  static const unsigned char zeros[2 * 16 * 2] = {0};
  /* Without a colour bitmap the mask holds both halves, the AND mask above the XOR mask, which is
     why it has 32 rows for a 16-row icon. */
  HBITMAP mask = CreateBitmap(16, colour ? 16 : 32, 1, 1, zeros);
  ICONINFO ii = {TRUE, 0, 0, mask, color};
  HICON icon = CreateIconIndirect(&ii);
  /* CreateIconIndirect copies the bitmaps into the icon, so the originals still belong to this
     function and would leak if kept. The caller has to destroy the icon. */
  DeleteObject(mask);
  if (color) DeleteObject(color);
  return icon;
}

static void describe_bitmap(HBITMAP b, char *out, size_t cap) {
  BITMAP bm;
  /* A null bitmap is an expected case, because a monochrome icon has no colour bitmap. For a real
     one GetObjectW returns the number of bytes it stored, so another count means the handle could
     not be read as a bitmap. */
  if (!b) {
    snprintf(out, cap, "null");
  } else if (GetObjectW(b, sizeof bm, &bm) != sizeof bm) {
    snprintf(out, cap, "unreadable");
  } else {
    snprintf(out, cap, "%ldx%ld %ubpp", bm.bmWidth, bm.bmHeight, (unsigned)bm.bmBitsPixel);
  }
}

int main(void) {
  char mask_text[64], color_text[64];
  fresh();
  HICON icon = make_icon(1);
  ICONINFO ii;
  /* The call creates new bitmaps for its caller to delete. They stay alive through the GetDIBits
     cases and are deleted after the last of them. */
  BOOL r = GetIconInfo(icon, &ii);
  describe_bitmap(ii.hbmMask, mask_text, sizeof mask_text);
  describe_bitmap(ii.hbmColor, color_text, sizeof color_text);
  report("GetIconInfo", "a colour icon", "%d, icon %d, hotspot %lu,%lu, mask %s, colour %s", r, ii.fIcon, ii.xHotspot,
         ii.yHotspot, mask_text, color_text);
  report("GetObjectW", "the size a bitmap needs", "%d", GetObjectW(ii.hbmColor, 0, NULL));

  HDC screen = GetDC(NULL);
  report("GetDC", "the screen", "%s", screen ? "context" : "null");
  BITMAPINFO bi = {{sizeof(BITMAPINFOHEADER), 16, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0}};
  unsigned char pixels[16 * 16 * 4];
  /* Bytes the call leaves untouched keep showing 238 in the report. */
  memset(pixels, 0xEE, sizeof pixels);
  /* The request has the same size, depth and top-down order as the source, so the bytes can be
     compared with what make_icon stored. Pixel 17 starts at byte 4 * 17 = 68 and should read
     17,34,51,255. */
  int lines = GetDIBits(screen, ii.hbmColor, 0, 16, pixels, &bi, DIB_RGB_COLORS);
  report("GetDIBits", "a 32-bit icon picture, top-down", "%d, pixel 0 %u,%u,%u,%u, pixel 17 %u,%u,%u,%u", lines,
         pixels[0], pixels[1], pixels[2], pixels[3], pixels[68], pixels[69], pixels[70], pixels[71]);
  /* No bits and a bit count of 0: the header alone, filled in. */
  static const struct {
    const char *name;
    int colour;
  } headers[] = {{"the header of a 32-bit icon picture", 1}, {"the header of an icon mask", 0}};
  for (size_t i = 0; i < sizeof headers / sizeof headers[0]; ++i) {
    BITMAPINFOHEADER h;
    /* Every field starts with a filler, so the report shows which ones the call sets. */
    memset(&h, 0x55, sizeof h);
    h.biSize = sizeof h;
    /* A bit count of 0 with no pixel buffer asks for the bitmap's description without a colour
       table, which is why a bare header is enough here. */
    h.biBitCount = 0;
    lines = GetDIBits(screen, headers[i].colour ? ii.hbmColor : ii.hbmMask, 0, 0, NULL, (BITMAPINFO *)&h,
                      DIB_RGB_COLORS);
    report("GetDIBits", headers[i].name,
           "%d, %ldx%ld, planes %u, %u bits, compression %lu, image %lu bytes, rest %ld %ld %lu %lu", lines, h.biWidth,
           h.biHeight, h.biPlanes, h.biBitCount, h.biCompression, h.biSizeImage, h.biXPelsPerMeter, h.biYPelsPerMeter,
           h.biClrUsed, h.biClrImportant);
  }
  /* Four lines from line 4, top-down: which rows of the picture come back (row r starts with r*16). */
  memset(pixels, 0xEE, sizeof pixels);
  /* Four rows of 64 bytes come back, so their first bytes lie at 0, 64, 128 and 192. Row 5 starts
     with pixel 80, whose blue is 80, and 80 / 16 gives 5 again. Untouched filler would read as 238
     / 16 = 14, so the line count has to be read along with the rows. */
  lines = GetDIBits(screen, ii.hbmColor, 4, 4, pixels, &bi, DIB_RGB_COLORS);
  report("GetDIBits", "four lines from line 4, top-down", "%d, rows %u %u %u %u", lines, pixels[0] / 16,
         pixels[64] / 16, pixels[128] / 16, pixels[192] / 16);
  /* A context from GetDC is given back with ReleaseDC and the same window, here NULL. The memory
     context further down was created, so it takes DeleteDC instead. */
  report("ReleaseDC", "the screen's context", "%d", ReleaseDC(NULL, screen));
  report("DeleteObject", "the bitmaps GetIconInfo made", "%d %d", DeleteObject(ii.hbmMask), DeleteObject(ii.hbmColor));
  SetLastError(0);
  report("DestroyIcon", "an icon", "%d", DestroyIcon(icon));

  icon = make_icon(0);
  /* ii is filled afresh here. Its earlier bitmaps have already been deleted, so overwriting the
     handles loses nothing. */
  r = GetIconInfo(icon, &ii);
  describe_bitmap(ii.hbmMask, mask_text, sizeof mask_text);
  describe_bitmap(ii.hbmColor, color_text, sizeof color_text);
  report("GetIconInfo", "a monochrome icon", "%d, mask %s, colour %s", r, mask_text, color_text);
  /* Only the mask is deleted, since a monochrome icon comes back with a null colour bitmap. */
  DeleteObject(ii.hbmMask);
  DestroyIcon(icon);

  HDC memory = CreateCompatibleDC(NULL);
  report("CreateCompatibleDC", "of the screen", "%s", memory ? "context" : "null");
  report("DeleteDC", "a memory context", "%d", DeleteDC(memory));

  static const struct {
    const char *name;
    const wchar_t *root;
  } drives[] = {{"C:\\", L"C:\\"}, {"c:\\ in lower case", L"c:\\"}, {"a drive that is not there", L"Q:\\"},
                {"a folder, not a root", L"C:\\windows\\"}};
  for (size_t i = 0; i < sizeof drives / sizeof drives[0]; ++i)
    report("GetDriveTypeW", drives[i].name, "%u", GetDriveTypeW(drives[i].root));
  /* NULL and "\" name the root of the current directory, which winsim keeps on C:. */
  SetCurrentDirectoryW(L"C:\\windows");
  report("GetDriveTypeW", "NULL, the current directory on C:", "%u", GetDriveTypeW(NULL));
  report("GetDriveTypeW", "\\, the root of the current directory", "%u", GetDriveTypeW(L"\\"));
  report("GetDriveTypeW", "\\\\?\\C:\\", "%u", GetDriveTypeW(L"\\\\?\\C:\\"));
  return 0;
}
