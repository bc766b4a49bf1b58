/* The global heap, handles, COM start-up and the clipboard: GlobalAlloc/Lock/Unlock/Size/Free,
   LocalFree, GetCurrentProcess (with WaitForSingleObject and GetExitCodeProcess), CloseHandle,
   CoInitializeEx, OpenClipboard, EmptyClipboard, SetClipboardData, GetClipboardData, CloseClipboard,
   RegisterClipboardFormatW. */
#include "probe.h"

/* Runs heap, handle, COM and clipboard calls in one fixed sequence and reports what they return,
   together with the last error where that matters. The order counts: later steps reuse the blocks,
   the owner window and the clipboard contents left by earlier ones. The last error is set to a
   known value before many calls, so that a leftover code is not taken for the call's own. For the
   contention scenarios a second thread holds the clipboard; opened_event tells main that it has
   had its turn to open it, and leave_event tells the thread to let go. */
static HANDLE opened_event, leave_event;

/* Another program's turn: a thread that opens the clipboard and keeps it open until told. */
static DWORD WINAPI hold_clipboard(void *unused) {
  (void)unused;
  OpenClipboard(NULL);
  SetEvent(opened_event);
  /* The limit of 5 seconds lets the thread close the clipboard and end even if it is never told to
     leave. */
  WaitForSingleObject(leave_event, 5000);
  CloseClipboard();
  return 0;
}

/* Returns an unlocked moveable block, the form SetClipboardData needs. The caller owns it until
   the clipboard accepts it. The added unit holds the terminator: "hi " and a surrogate pair are 5
   units, so 6 units or 12 bytes are asked for. */
static HGLOBAL text_block(const wchar_t *text) {
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (wcslen(text) + 1) * sizeof(wchar_t));
  wcscpy(GlobalLock(mem), text);
  GlobalUnlock(mem);
  return mem;
}

int main(void) {
  fresh();
  /* GHND means moveable and zero-filled, which the sum below checks. The heap may round a size up,
     so the report tests for at least 10. */
  HGLOBAL mem = GlobalAlloc(GHND, 10);
  report("GlobalAlloc", "GHND, 10 bytes", "%s, size at least 10 %d", mem ? "handle" : "null", GlobalSize(mem) >= 10);
  unsigned char *p = GlobalLock(mem);
  int sum = 0;
  /* The bytes are unsigned and cannot cancel out, so the sum is 0 only if all ten are 0. A null
     pointer skips the loop. */
  for (int i = 0; p && i < 10; ++i) sum += p[i];
  report("GlobalLock", "a moveable block", "%s, zeroed %d, pointer is the handle %d", p ? "pointer" : "null", sum == 0,
         (void *)p == (void *)mem);
  /* Raises the lock count to 2. The three unlocks that follow then meet the counts 2, 1 and 0:
     still locked, just released, and not locked at all. */
  GlobalLock(mem);
  /* 1234 is a marker: if it is printed afterwards, the call left the last error alone. */
  SetLastError(1234);
  BOOL r = GlobalUnlock(mem);
  report("GlobalUnlock", "locked twice", "%d, error %lu", r, GetLastError());
  SetLastError(1234);
  r = GlobalUnlock(mem);
  report("GlobalUnlock", "the last lock", "%d, error %lu", r, GetLastError());
  SetLastError(0);
  r = GlobalUnlock(mem);
  report("GlobalUnlock", "not locked", "%d, error %lu", r, GetLastError());
  /* GlobalFree returns null on success, so "null" is the good outcome here. */
  report("GlobalFree", "a block", "%s", GlobalFree(mem) ? "handle" : "null");
  /* A moveable block of 0 bytes gets a handle but counts as discarded, so there is no memory for
     GlobalLock to point to. */
  HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
  SetLastError(0);
  void *q = GlobalLock(empty);
  report("GlobalLock", "a moveable block of 0 bytes", "%s, error %lu", q ? "pointer" : "null", GetLastError());
  GlobalFree(empty);
  report("LocalFree", "NULL", "%s", LocalFree(NULL) ? "handle" : "null");
  HANDLE self = GetCurrentProcess();
  report("GetCurrentProcess", "the pseudo-handle", "%s", self == (HANDLE)(LONG_PTR)-1 ? "-1" : "other");
  SetLastError(0);
  report("CloseHandle", "the current process", "%d, error %lu", CloseHandle(self), GetLastError());
  SetLastError(0);
  /* Closing the pseudo-handle has no effect, so it can still be used here. A timeout of 0 polls
     without blocking; a running process is not signalled. */
  DWORD waited = WaitForSingleObject(self, 0);
  report("WaitForSingleObject", "the current process, 0 ms", "%lu, error %lu", waited, GetLastError());
  DWORD code = 0;
  r = GetExitCodeProcess(self, &code);
  report("GetExitCodeProcess", "the current process", "%d, %lu", r, code);
  SetLastError(0);
  r = CloseHandle((HANDLE)(ULONG_PTR)0x7ff4);
  report("CloseHandle", "a handle never opened", "%d, error %lu", r, GetLastError());

  HRESULT hr = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
  HRESULT again = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
  /* A thread cannot change its apartment model once set, so this call fails and adds nothing to
     undo. The two calls before it succeed, the second with S_FALSE, and need the two
     CoUninitialize calls below. */
  HRESULT other = CoInitializeEx(NULL, COINIT_MULTITHREADED);
  report("CoInitializeEx", "apartment, again, then multithreaded", "%#lx %#lx %#lx", (unsigned long)hr,
         (unsigned long)again, (unsigned long)other);
  CoUninitialize();
  CoUninitialize();

  SetLastError(0);
  r = CloseClipboard();
  report("CloseClipboard", "not open", "%d, error %lu", r, GetLastError());
  SetLastError(0);
  r = EmptyClipboard();
  report("EmptyClipboard", "not open", "%d, error %lu", r, GetLastError());
  /* EmptyClipboard makes the window given to OpenClipboard the clipboard's owner, and
     SetClipboardData needs such an owner. */
  HWND owner = make("owner", NULL, WS_POPUP, 0, 0, 0, 10, 10);
  r = OpenClipboard(owner);
  report("OpenClipboard", "with an owner window", "%d", r);
  report("EmptyClipboard", "open", "%d", EmptyClipboard());
  HGLOBAL text = text_block(L"hi \xD83D\xDE00");
  /* Once this succeeds the system owns the block, so it is not freed here. */
  HANDLE set = SetClipboardData(CF_UNICODETEXT, text);
  report("SetClipboardData", "CF_UNICODETEXT", "%s", set == text ? "the handle" : set ? "other" : "null");
  report("CloseClipboard", "open", "%d", CloseClipboard());
  SetLastError(0);
  HANDLE got = GetClipboardData(CF_UNICODETEXT);
  report("GetClipboardData", "not open", "%s, error %lu", got ? "handle" : "null", GetLastError());
  OpenClipboard(NULL);
  got = GetClipboardData(CF_UNICODETEXT);
  /* The handle still belongs to the clipboard: it is locked to read and unlocked again, but never
     freed, and must not be used after the clipboard is closed. */
  const wchar_t *read = got ? GlobalLock(got) : NULL;
  report("GetClipboardData", "CF_UNICODETEXT", "%s, %u units, same text %d", got ? "handle" : "null",
         read ? (unsigned)wcslen(read) : 0, read && !wcscmp(read, L"hi \xD83D\xDE00"));
  if (read) GlobalUnlock(got);
  report("GetClipboardData", "a format not there", "%s", GetClipboardData(CF_HDROP) ? "handle" : "null");
  CloseClipboard();

  UINT id = RegisterClipboardFormatW(L"Probe Format");
  /* Format names are compared without regard to case, so this should give the first id again. */
  UINT same = RegisterClipboardFormatW(L"PROBE format");
  report("RegisterClipboardFormatW", "a name, then in other case", "%s, %s", id >= 0xC000 ? "0xC000-0xFFFF" : "outside",
         same == id ? "same" : "other");
  /* A registered format holding a DWORD, as the shell's drop effect is passed. */
  UINT effect = RegisterClipboardFormatW(L"Preferred DropEffect");
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD));
  *(DWORD *)GlobalLock(block) = 5;
  GlobalUnlock(block);
  OpenClipboard(owner);
  /* Drops the text stored earlier and gives ownership to the window again before new data is set. */
  EmptyClipboard();
  set = SetClipboardData(effect, block);
  report("SetClipboardData", "a registered format", "%s", set == block ? "the handle" : set ? "other" : "null");
  CloseClipboard();
  OpenClipboard(NULL);
  got = GetClipboardData(effect);
  const DWORD *value = got ? GlobalLock(got) : NULL;
  report("GetClipboardData", "a registered format", "%s, value %lu", got == block ? "the handle" : got ? "other" : "null",
         value ? *value : 0);
  if (value) GlobalUnlock(got);
  /* Asked before CloseClipboard, while the handle is still valid for reading. */
  report("GlobalSize", "a block the clipboard holds", "at least 4 %d", GlobalSize(got) >= 4);
  CloseClipboard();
  HGLOBAL freed = GlobalAlloc(GMEM_MOVEABLE, 10);
  report("GlobalSize", "a block of 10 bytes", "at least 10 %d", GlobalSize(freed) >= 10);
  GlobalFree(freed);
  SetLastError(0);
  SIZE_T size = GlobalSize(NULL);
  report("GlobalSize", "NULL", "%zu, error %lu", (size_t)size, GetLastError());

  /* Both events are manual-reset and start unsignalled, so a signal sent before the other side
     waits is not lost. They must exist before the thread starts. */
  opened_event = CreateEventW(NULL, TRUE, FALSE, NULL);
  leave_event = CreateEventW(NULL, TRUE, FALSE, NULL);
  HANDLE holder = CreateThread(NULL, 0, hold_clipboard, NULL, 0, NULL);
  WaitForSingleObject(opened_event, 5000);
  SetLastError(0);
  r = OpenClipboard(NULL);
  report("OpenClipboard", "while another thread has it open", "%d, error %lu", r, GetLastError());
  SetLastError(0);
  r = EmptyClipboard();
  report("EmptyClipboard", "while another thread has it open", "%d, error %lu", r, GetLastError());
  SetEvent(leave_event);
  /* Waiting for the thread to end ensures its CloseClipboard has run before the next attempt to
     open. */
  WaitForSingleObject(holder, 5000);
  CloseHandle(holder);
  r = OpenClipboard(NULL);
  report("OpenClipboard", "once the other thread closed it", "%d", r);
  CloseClipboard();

  /* The name becomes an atom: at most 255 characters. */
  static const int lengths[] = {255, 256, 299};
  /* 255 is the longest name allowed, 256 is one too many, and 299 with its terminator exactly
     fills the 300-unit buffer. */
  for (size_t i = 0; i < sizeof lengths / sizeof lengths[0]; ++i) {
    wchar_t name[300];
    wmemset(name, L'f', lengths[i]);
    name[lengths[i]] = 0;
    char scenario[64];
    snprintf(scenario, sizeof scenario, "a name of %d characters", lengths[i]);
    SetLastError(0);
    id = RegisterClipboardFormatW(name);
    /* An id of 0 means the name was refused; the last error then tells why. */
    report("RegisterClipboardFormatW", scenario, "%s, error %lu", id >= 0xC000 ? "0xC000-0xFFFF" : id ? "outside" : "0",
           GetLastError());
  }
  return 0;
}
