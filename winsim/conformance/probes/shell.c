/* Shell: dropped files (DragAcceptFiles, DragQueryFileW, DragFinish), known folders and the task
   memory they come in (SHGetKnownFolderPath, CoTaskMemFree). */
#include "probe.h"

/* Text as the report prints it: ASCII as it is, anything else as U+XXXX by code point, a lone
   surrogate by its unit. */
static const char *shown(const wchar_t *s, char *out, size_t cap) {
  /* Makes the buffer an empty string first: strlen below relies on it, and an empty input returns
     it as it is. */
  out[0] = 0;
  for (size_t i = 0; s[i]; ++i) {
    unsigned c = s[i];
    /* Looking one unit ahead stays in bounds, because s[i] is not the terminator; at worst the
       next unit is, and then the range test fails and the surrogate is printed alone. */
    if (c >= 0xD800 && c < 0xDC00 && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      /* Each half carries 10 bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The
         extra increment then skips the second half. */
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    /* snprintf always terminates within the space given, so used stays below cap and the remaining
       size never drops to 0. Text that is too long is cut off. */
    size_t used = strlen(out);
    if (c >= 0x20 && c < 0x7F)
      snprintf(out + used, cap - used, "%c", (char)c);
    else
      snprintf(out + used, cap - used, "U+%04X", c);
  }
  return out;
}

/* An HDROP as a drop makes it: a DROPFILES header, then the names, each NUL-ended, and a NUL. */
static HDROP make_drop(const wchar_t *const *names, int n) {
  /* Starts at 1 for the NUL that ends the list. The two names used below have 8 and 9 units, so
     the total is 1 + 9 + 10 = 20. */
  size_t units = 1;
  for (int i = 0; i < n; ++i) units += wcslen(names[i]) + 1;
  /* GHND zeroes the memory, and the final NUL depends on that, because the loop below writes only
     the names and their own terminators. */
  HGLOBAL mem = GlobalAlloc(GHND, sizeof(DROPFILES) + units * sizeof(wchar_t));
  DROPFILES *df = GlobalLock(mem);
  /* A byte offset from the start of the block, not a pointer. It must agree with where the names
     are written, directly behind the header. */
  df->pFiles = sizeof(DROPFILES);
  df->fWide = TRUE;
  wchar_t *at = (wchar_t *)(df + 1);
  for (int i = 0; i < n; ++i) {
    wcscpy(at, names[i]);
    at += wcslen(names[i]) + 1;
  }
  GlobalUnlock(mem);
  return (HDROP)mem;
}

int main(void) {
  char text[512];
  wchar_t buf[64];

  fresh();
  HWND a = make("a", NULL, WS_POPUP | WS_VISIBLE, 0, 0, 0, 100, 100);
  trace_start(TRACE_STYLE);
  DragAcceptFiles(a, TRUE);
  report("DragAcceptFiles", "TRUE", "messages %s, accepts %d", trace_stop(),
         (GetWindowLongPtrW(a, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0);
  /* The style is already set, so this shows whether a call that changes nothing still sends style
     messages. */
  trace_start(TRACE_STYLE);
  DragAcceptFiles(a, TRUE);
  report("DragAcceptFiles", "TRUE again", "messages %s", trace_stop());
  trace_start(TRACE_STYLE);
  DragAcceptFiles(a, FALSE);
  report("DragAcceptFiles", "FALSE", "messages %s, accepts %d", trace_stop(),
         (GetWindowLongPtrW(a, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0);
  DragAcceptFiles(a, TRUE);

  /* "C:\<U+1F600>.txt" is 9 UTF-16 units, 8 characters. */
  const wchar_t *names[] = {L"C:\\a.txt", L"C:\\\xD83D\xDE00.txt"};
  HDROP drop = make_drop(names, 2);
  /* The index 0xFFFFFFFF asks for the number of files. With a real index and a NULL buffer, as in
     the next two calls, the answer is the length without the terminator. */
  report("DragQueryFileW", "count", "%u", DragQueryFileW(drop, 0xFFFFFFFF, NULL, 0));
  report("DragQueryFileW", "length of a plain name", "%u", DragQueryFileW(drop, 0, NULL, 0));
  report("DragQueryFileW", "length of a name beyond the BMP", "%u", DragQueryFileW(drop, 1, NULL, 0));
  /* Capacities chosen around the 9 units of the name: 10 just holds it with its NUL and 9 is one
     short. With one unit kept for the NUL, 6 leaves room for the whole surrogate pair, 5 would cut
     it in half, and 1 holds the NUL alone. */
  static const UINT sizes[] = {64, 10, 9, 6, 5, 1};
  for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; ++i) {
    /* The fill shows which units the call wrote, and the NUL in the last place keeps the buffer
       printable even if it writes nothing. */
    wmemset(buf, L'#', 63), buf[63] = 0;
    UINT n = DragQueryFileW(drop, 1, buf, sizes[i]);
    char scenario[64];
    snprintf(scenario, sizeof scenario, "a name beyond the BMP into %u", sizes[i]);
    report("DragQueryFileW", scenario, "%u, %s", n, shown(buf, text, sizeof text));
  }
  wmemset(buf, L'#', 63), buf[63] = 0;
  UINT n = DragQueryFileW(drop, 0, buf, 4);
  report("DragQueryFileW", "a plain name into 4", "%u, %s", n, shown(buf, text, sizeof text));
  /* The drop holds two names, so 0 and 1 are the valid indexes and 2 is the first one beyond them. */
  report("DragQueryFileW", "index out of range", "%u", DragQueryFileW(drop, 2, buf, 64));
  wmemset(buf, L'#', 63), buf[63] = 0;
  report("DragQueryFileW", "a buffer of 0", "%u, first %s", DragQueryFileW(drop, 0, buf, 0), buf[0] == L'#' ? "untouched" : "written");
  /* Frees the memory that make_drop allocated, so it has to follow the last query. */
  DragFinish(drop);
  report("DragFinish", "a drop", "returns");

  static const GUID desktop_id = {0xB4BFCC3A, 0xDB2C, 0x424C, {0xB0, 0x29, 0x7F, 0xE9, 0x9A, 0x87, 0xC6, 0x41}};
  static const GUID unknown_id = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  PWSTR path = NULL;
  HRESULT hr = SHGetKnownFolderPath(&desktop_id, 0, NULL, &path);
  size_t len = path ? wcslen(path) : 0;
  /* Points into path, so the text after the separator must be copied by shown() before path is
     freed. */
  const wchar_t *last = path ? wcsrchr(path, L'\\') : NULL;
  report("SHGetKnownFolderPath", "the desktop", "%#lx, drive %s, ends in a separator %d, last part %s",
         (unsigned long)hr, path && len > 2 && path[1] == L':' && path[2] == L'\\' ? "yes" : "no",
         len && path[len - 1] == L'\\', last ? shown(last + 1, text, sizeof text) : "-");
  CoTaskMemFree(path);
  /* Starts as a value other than null, so a reported "null" proves that the failing call cleared
     it. */
  path = (PWSTR)(ULONG_PTR)1;
  hr = SHGetKnownFolderPath(&unknown_id, 0, NULL, &path);
  report("SHGetKnownFolderPath", "an unknown identifier", "%#lx, path %s", (unsigned long)hr, path ? "set" : "null");
  CoTaskMemFree(path);
  CoTaskMemFree(NULL);
  report("CoTaskMemFree", "NULL", "returns");
  return 0;
}
