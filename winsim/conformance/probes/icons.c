/* The shell's icons, as the modules ask for them: SHGetFileInfoW (the system image list's index,
   a large icon), SHGetImageList's jumbo list with IImageList::GetIcon, and ExtractIconExW. */
#define COBJMACROS
#include "probe.h"
#include <commoncontrols.h>

/* Writes the icon's pixel size into the caller's buffer and returns it, so the call can be a
   report argument. A null handle and an icon that cannot be read both give "none". */
static const char *icon_size(HICON icon, char *out, size_t cap) {
  ICONINFO ii;
  BITMAP bm;
  if (!icon || !GetIconInfo(icon, &ii)) return snprintf(out, cap, "none"), out;
  /* The mask stands in when there is no colour bitmap. It is then twice the icon's height, so a
     16x16 monochrome icon would read 16x32. */
  GetObjectW(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
  snprintf(out, cap, "%ldx%ld", bm.bmWidth, bm.bmHeight);
  /* GetIconInfo hands out new bitmaps on every call, and they would leak if not deleted here. The
     icon itself stays with the caller. */
  DeleteObject(ii.hbmMask);
  if (ii.hbmColor) DeleteObject(ii.hbmColor);
  return out;
}

int main(void) {
  char size[32];
  static const IID iid_image_list = {0x46EB5926, 0x582E, 0x4017, {0x9F, 0xDF, 0xE8, 0x99, 0x8D, 0xAA, 0x09, 0x50}};
  /* The shell's icon functions rely on COM, so this comes before the first of them. */
  CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
  const wchar_t *folder = L"C:\\windows";

  SHFILEINFOW sfi;
  memset(&sfi, 0, sizeof sfi);
  /* 0 is a valid index, so the cleared structure could not show whether the call wrote one. -7
     can. */
  sfi.iIcon = -7;
  /* With this flag the return value is the system image list itself, which belongs to the shell
     and must not be destroyed. */
  DWORD_PTR list = SHGetFileInfoW(folder, 0, &sfi, sizeof sfi, SHGFI_SYSICONINDEX);
  report("SHGetFileInfoW", "SHGFI_SYSICONINDEX of a folder", "%s, index set %d", list ? "image list" : "0",
         sfi.iIcon >= 0);
  /* Saved before the structure is cleared for the next case. The system image lists of different
     sizes share their indices, so it also fits the jumbo list below. */
  int index = sfi.iIcon;
  memset(&sfi, 0, sizeof sfi);
  DWORD_PTR r = SHGetFileInfoW(folder, 0, &sfi, sizeof sfi, SHGFI_ICON | SHGFI_LARGEICON);
  report("SHGetFileInfoW", "SHGFI_ICON | SHGFI_LARGEICON of a folder", "%llu, icon %s", (unsigned long long)r,
         icon_size(sfi.hIcon, size, sizeof size));
  /* An icon returned through SHGFI_ICON belongs to the caller, unlike the image list above. */
  if (sfi.hIcon) DestroyIcon(sfi.hIcon);
  memset(&sfi, 0, sizeof sfi);
  /* SHGFI_USEFILEATTRIBUTES is not passed, so the shell has to look at the path itself and cannot
     answer from the extension alone. */
  r = SHGetFileInfoW(L"C:\\windows\\no-such-file.txt", 0, &sfi, sizeof sfi, SHGFI_SYSICONINDEX);
  report("SHGetFileInfoW", "SHGFI_SYSICONINDEX of a path that does not exist", "%llu", (unsigned long long)r);

  IImageList *jumbo = NULL;
  HRESULT hr = SHGetImageList(SHIL_JUMBO, &iid_image_list, (void **)&jumbo);
  report("SHGetImageList", "SHIL_JUMBO", "%#lx, %s", (unsigned long)hr, jumbo ? "list" : "null");
  if (jumbo) {
    HICON icon = NULL;
    /* GetIcon creates a new icon that outlives the list, so the icon is destroyed and the list's
       reference released separately. */
    hr = IImageList_GetIcon(jumbo, index, ILD_TRANSPARENT, &icon);
    report("SHGetImageList", "the jumbo list's GetIcon of the folder's index", "%#lx, icon %s", (unsigned long)hr,
           icon ? "handle" : "null");
    if (icon) DestroyIcon(icon);
    IImageList_Release(jumbo);
  }
  /* Starts non-null to show whether a failed call clears the pointer. It is never released, as it
     does not point to an object. */
  void *none = (void *)1;
  hr = SHGetImageList(99, &iid_image_list, &none);
  report("SHGetImageList", "a list that does not exist", "%#lx, %s", (unsigned long)hr, none ? "set" : "null");

  const wchar_t *library = L"C:\\windows\\system32\\shell32.dll";
  /* Index -1 with no output arrays asks for the number of icons instead of extracting one. The
     report rules out UINT_MAX because that failure value would also pass as above 0. */
  UINT count = ExtractIconExW(library, -1, NULL, NULL, 0);
  report("ExtractIconExW", "the count of a file with icons", "above 0 %d", count > 0 && count != UINT_MAX);
  HICON large = NULL;
  UINT got = ExtractIconExW(library, 0, &large, NULL, 1);
  report("ExtractIconExW", "the first large icon", "%u, icon %s", got, large ? "handle" : "null");
  if (large) DestroyIcon(large);
  /* Cleared because the old handle has been destroyed, and a leftover value would be reported as a
     fresh icon. */
  large = NULL;
  got = ExtractIconExW(L"C:\\windows\\win.ini", 0, &large, NULL, 1);
  report("ExtractIconExW", "a file without icons", "%u, icon %s", got, large ? "handle" : "null");
  return 0;
}
