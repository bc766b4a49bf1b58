/* The user the process runs as: OpenProcessToken, GetTokenInformation, ConvertSidToStringSidW;
   and programs started with ShellExecuteExW, waited for (WaitForSingleObject), their exit codes
   (GetExitCodeProcess) and handles (CloseHandle). The program started is this one again, which
   with "exit N" ends at once with code N and with "sleep MS" ends after MS ms with code 7. */
#include "probe.h"
#include <sddl.h>
#include <stdlib.h>

/* Reports how the token calls, the conversion of identifiers to text and the starting of programs
   behave. main looks for the child commands first, so a copy started by programs() leaves before
   it probes anything; otherwise each copy would go on to start further copies. The token is
   followed from opening through the size probe and the full read to its closing, after which
   programs() does much the same for processes it launches through start(). The last error is set
   to 0 before a call whose error is reported, so that an old code is not printed as its result. */
#define SEE_MASK (SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI)

/* Filled at the top of programs(), before the first launch that uses it. */
static wchar_t self_path[MAX_PATH];

/* On success with a process handle, the caller owns sei->hProcess, because the mask asks for it to
   be left open, and must close it. */
static BOOL start(const wchar_t *file, const wchar_t *params, SHELLEXECUTEINFOW *sei, DWORD *error) {
  /* The same structure serves several launches. Clearing it keeps the process handle of an earlier
     one from being taken for the result of this one. */
  memset(sei, 0, sizeof *sei);
  sei->cbSize = sizeof *sei;
  sei->fMask = SEE_MASK;
  /* The "runas" verb asks for an elevated start. The last launch in programs() sets no verb and so
     uses the default one. */
  sei->lpVerb = L"runas";
  sei->lpFile = file;
  sei->lpParameters = params;
  sei->nShow = SW_HIDE;
  /* Clears the code before the launch; it is read again directly after, before another call can
     change it. */
  SetLastError(0);
  BOOL r = ShellExecuteExW(sei);
  *error = GetLastError();
  return r;
}

/* hInstApp is not a real instance handle: values above 32 mean success and lower ones are error
   codes. Successes are folded into one text since their exact value means nothing, so 42 gives
   "above 32" while 2 gives "2". */
static const char *inst_text(HINSTANCE h, char *out, size_t cap) {
  if ((INT_PTR)h > 32)
    snprintf(out, cap, "above 32");
  else
    snprintf(out, cap, "%lld", (long long)(INT_PTR)h);
  return out;
}

static void programs(void) {
  char inst[32];
  SHELLEXECUTEINFOW sei;
  DWORD error, code;
  GetModuleFileNameW(NULL, self_path, MAX_PATH);

  BOOL r = start(L"C:\\windows\\no-such-program.exe", NULL, &sei, &error);
  report("ShellExecuteExW", "a program that does not exist", "%d, error %lu, instance %s, process %s", r, error,
         inst_text(sei.hInstApp, inst, sizeof inst), sei.hProcess ? "handle" : "null");

  r = start(self_path, L"exit 3", &sei, &error);
  report("ShellExecuteExW", "a program that ends", "%d, error %lu, instance %s, process %s", r, error,
         inst_text(sei.hInstApp, inst, sizeof inst), sei.hProcess ? "handle" : "null");
  /* Waits at most 10 seconds, so a program that never ends cannot hang the probe at this point. */
  DWORD waited = WaitForSingleObject(sei.hProcess, 10000);
  report("WaitForSingleObject", "a program that ends", "%lu", waited);
  /* Starts from 0 so that a reported 3 can only have come from the call. */
  code = 0;
  r = GetExitCodeProcess(sei.hProcess, &code);
  report("GetExitCodeProcess", "a program that ended with 3", "%d, %lu", r, code);
  report("CloseHandle", "a program's process", "%d", CloseHandle(sei.hProcess));
  SetLastError(0);
  /* CloseHandle does not change sei.hProcess, so the field still holds the old value; this step
     and the next depend on that. */
  waited = WaitForSingleObject(sei.hProcess, 0);
  report("WaitForSingleObject", "a closed handle", "%#lx, error %lu", waited, GetLastError());
  SetLastError(0);
  r = CloseHandle(sei.hProcess);
  report("CloseHandle", "a handle closed before", "%d, error %lu", r, GetLastError());

  /* The 1.5 seconds leave time for the zero wait and the exit code query to run while the program
     is still alive. */
  r = start(self_path, L"sleep 1500", &sei, &error);
  report("ShellExecuteExW", "a program still running", "%d, process %s", r, sei.hProcess ? "handle" : "null");
  /* A zero timeout only tests the state: a running process gives WAIT_TIMEOUT, 258. Both queries
     are made before either is reported, so that printing does not use up the program's time. */
  waited = WaitForSingleObject(sei.hProcess, 0);
  code = 0;
  /* While the process runs, the code is STILL_ACTIVE, 259, and not an exit code. */
  r = GetExitCodeProcess(sei.hProcess, &code);
  report("WaitForSingleObject", "a program still running, 0 ms", "%lu", waited);
  report("GetExitCodeProcess", "a program still running", "%d, %lu", r, code);
  /* Ends because the child stops by itself after its sleep; the code read next replaces the
     earlier value with the child's 7. */
  waited = WaitForSingleObject(sei.hProcess, INFINITE);
  GetExitCodeProcess(sei.hProcess, &code);
  report("WaitForSingleObject", "a program still running, INFINITE", "%lu, then code %lu", waited, code);
  CloseHandle(sei.hProcess);

  /* Filled by hand because start() always asks for the process handle. Without that flag none is
     handed over, so there is nothing to close afterwards. */
  memset(&sei, 0, sizeof sei);
  sei.cbSize = sizeof sei;
  sei.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  sei.lpFile = self_path;
  sei.lpParameters = L"exit 0";
  sei.nShow = SW_HIDE;
  r = ShellExecuteExW(&sei);
  report("ShellExecuteExW", "without SEE_MASK_NOCLOSEPROCESS", "%d, process %s", r, sei.hProcess ? "handle" : "null");
}

int main(int argc, char **argv) {
  /* argc above 2 guarantees that argv[2] exists. With fewer arguments the program runs as the
     probe itself. */
  if (argc > 2 && !strcmp(argv[1], "exit")) return atoi(argv[2]);
  if (argc > 2 && !strcmp(argv[1], "sleep")) {
    Sleep(atoi(argv[2]));
    return 7;
  }
  fresh();
  HANDLE token = NULL;
  BOOL r = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  report("OpenProcessToken", "the current process, TOKEN_QUERY", "%d, %s", r, token ? "token" : "null");
  DWORD needed = 0;
  SetLastError(0);
  /* A NULL buffer of size 0 makes the call fail and store the size it needs. In a 64-bit build
     TOKEN_USER alone takes 16 bytes and the identifier follows it, hence the test for more than
     16; the exact size depends on the user. */
  r = GetTokenInformation(token, TokenUser, NULL, 0, &needed);
  report("GetTokenInformation", "TokenUser, the size probe", "%d, error %lu, size above 16 %d", r, GetLastError(),
         needed > 16);
  unsigned char buf[256];
  SetLastError(0);
  /* Claims only 8 of the 256 bytes, too few for the structure together with its identifier. */
  r = GetTokenInformation(token, TokenUser, buf, 8, &needed);
  report("GetTokenInformation", "TokenUser, a buffer too small", "%d, error %lu", r, GetLastError());
  r = GetTokenInformation(token, TokenUser, buf, sizeof buf, &needed);
  TOKEN_USER *user = (TOKEN_USER *)buf;
  /* The Sid pointer should lead into buf itself, behind the structure. The identifier then lives
     as long as buf and is not freed separately. */
  int inside = (unsigned char *)user->User.Sid >= buf && (unsigned char *)user->User.Sid < buf + sizeof buf;
  report("GetTokenInformation", "TokenUser", "%d, the identifier inside the buffer %d", r, inside);
  LPWSTR text = NULL;
  r = ConvertSidToStringSidW(user->User.Sid, &text);
  /* Compares just the first 6 characters, because the rest differs from user to user. */
  report("ConvertSidToStringSidW", "the user", "%d, starts S-1-5- %d", r, text && !wcsncmp(text, L"S-1-5-", 6));
  /* The text was allocated for the caller and is released with LocalFree, which returns NULL on
     success, so "null" is the good outcome here. */
  report("LocalFree", "the identifier's text", "%s", LocalFree(text) ? "handle" : "null");
  report("CloseHandle", "a token", "%d", CloseHandle(token));
  SetLastError(0);
  r = GetTokenInformation(token, TokenUser, buf, sizeof buf, &needed);
  report("GetTokenInformation", "a closed token", "%d, error %lu", r, GetLastError());
  HANDLE none = NULL;
  SetLastError(0);
  r = OpenProcessToken(NULL, TOKEN_QUERY, &none);
  report("OpenProcessToken", "a NULL process handle", "%d, error %lu, %s", r, GetLastError(), none ? "token" : "null");
  static const unsigned char system_sid[] = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
  text = NULL;
  r = ConvertSidToStringSidW((PSID)system_sid, &text);
  /* The dash remains if the conversion yields no text. */
  char shown_sid[64] = "-";
  if (text) WideCharToMultiByte(CP_UTF8, 0, text, -1, shown_sid, sizeof shown_sid, NULL, NULL);
  report("ConvertSidToStringSidW", "the local system's identifier", "%d, %s", r, shown_sid);
  LocalFree(text);
  static const unsigned char bad_sid[12] = {2, 1};
  text = NULL;
  SetLastError(0);
  r = ConvertSidToStringSidW((PSID)bad_sid, &text);
  report("ConvertSidToStringSidW", "an identifier of revision 2", "%d, error %lu, %s", r, GetLastError(),
         text ? "text" : "null");
  programs();
  return 0;
}
