/* Files through the shell: SHFileOperationW's FO_DELETE into the recycle bin (with the flags the
   modules pass) and SHObjectProperties. The items live in a folder of their own under the temporary
   folder. */
#include "probe.h"

/* FOF_ALLOWUNDO is what sends items to the recycle bin. The other three keep dialogs away, which
   would otherwise stop the probe until somebody answered them. */
#define FLAGS (FOF_ALLOWUNDO | FOF_NOERRORUI | FOF_NOCONFIRMATION | FOF_SILENT)

/* Set once at the start of main; the helpers below build their paths from it, so none of them may
   run earlier. */
static wchar_t folder[MAX_PATH];

/* The caller's buffer must hold MAX_PATH characters. Returning it lets the call sit directly
   inside another call's arguments. */
static const wchar_t *in_folder(const wchar_t *name, wchar_t *out) {
  swprintf(out, MAX_PATH, L"%ls\\%ls", folder, name);
  return out;
}

/* Creates an empty file, or empties an existing one. The handle is closed at once because it
   shares nothing, and while open it would block the deletion under test. */
static void make_file(const wchar_t *name) {
  wchar_t path[MAX_PATH];
  CloseHandle(CreateFileW(in_folder(name, path), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL));
}

/* Attributes can be read for files and folders alike, so this also serves for the "sub" folder. */
static int exists(const wchar_t *name) {
  wchar_t path[MAX_PATH];
  return GetFileAttributesW(in_folder(name, path)) != INVALID_FILE_ATTRIBUTES;
}

/* SHFileOperationW(FO_DELETE) of the named items (in the folder), as a double-NUL-ended list. */
static int delete_items(const wchar_t *const *names, int n, BOOL *aborted) {
  /* The zero fill supplies the second NUL that ends the list. The buffer has room for four full
     paths, so n must stay within that. */
  wchar_t list[4 * MAX_PATH] = {0}, path[MAX_PATH];
  size_t used = 0;
  for (int i = 0; i < n; ++i) {
    in_folder(names[i], path);
    wcscpy(list + used, path);
    /* Steps over the path and its own NUL. A path of 20 characters moves the next one to offset
       21, and after the last path that position still holds 0. */
    used += wcslen(path) + 1;
  }
  SHFILEOPSTRUCTW op = {0};
  op.wFunc = FO_DELETE;
  op.pFrom = list;
  op.fFlags = FLAGS;
  /* 7 is neither TRUE nor FALSE, so the report shows whether the call wrote the field at all. */
  op.fAnyOperationsAborted = 7;
  int r = SHFileOperationW(&op);
  *aborted = op.fAnyOperationsAborted;
  return r;
}

int main(void) {
  wchar_t temp[MAX_PATH], path[MAX_PATH];
  BOOL aborted;
  GetTempPathW(MAX_PATH, temp);
  /* GetTempPathW ends its result with a backslash, so none is added here. The process id keeps
     probes that run at the same time out of each other's folder. */
  swprintf(folder, MAX_PATH, L"%lsprobe-files-%lu", temp, GetCurrentProcessId());
  CreateDirectoryW(folder, NULL);

  make_file(L"a.txt");
  const wchar_t *one[] = {L"a.txt"};
  int r = delete_items(one, 1, &aborted);
  report("SHFileOperationW", "FO_DELETE of a file", "%#x, aborted %d, gone %d", r, aborted, !exists(L"a.txt"));
  /* The list is the same as before; what differs is that the call above should already have taken
     the file away. */
  r = delete_items(one, 1, &aborted);
  report("SHFileOperationW", "FO_DELETE of a missing file", "%#x, aborted %d", r, aborted);
  CreateDirectoryW(in_folder(L"sub", path), NULL);
  make_file(L"sub\\b.txt");
  const wchar_t *sub[] = {L"sub"};
  r = delete_items(sub, 1, &aborted);
  report("SHFileOperationW", "FO_DELETE of a folder with a file in it", "%#x, aborted %d, gone %d", r, aborted,
         !exists(L"sub"));
  make_file(L"c.txt");
  make_file(L"d.txt");
  /* The missing name sits in the middle on purpose: c.txt shows whether work was done before the
     failure, and d.txt whether it went on afterwards. */
  const wchar_t *several[] = {L"c.txt", L"missing.txt", L"d.txt"};
  r = delete_items(several, 3, &aborted);
  report("SHFileOperationW", "FO_DELETE of three items, the second missing", "%#x, aborted %d, gone %d %d", r,
         aborted, !exists(L"c.txt"), !exists(L"d.txt"));

  SetLastError(0);
  BOOL shown = SHObjectProperties(NULL, SHOP_FILEPATH, folder, NULL);
  report("SHObjectProperties", "SHOP_FILEPATH of a folder", "%d, error %lu", shown, GetLastError());
  SetLastError(0);
  shown = SHObjectProperties(NULL, SHOP_FILEPATH, in_folder(L"missing.txt", path), NULL);
  report("SHObjectProperties", "SHOP_FILEPATH of a file that does not exist", "%d, error %lu", shown, GetLastError());

  /* Either file may have survived the three-item delete, and RemoveDirectoryW only takes an empty
     folder, so both are deleted here whatever happened. */
  DeleteFileW(in_folder(L"c.txt", path));
  DeleteFileW(in_folder(L"d.txt", path));
  RemoveDirectoryW(folder);
  return 0;
}
