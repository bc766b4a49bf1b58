/* The user the process runs as: OpenProcessToken, GetTokenInformation, ConvertSidToStringSidW. */
#include "probe.h"
#include <sddl.h>

int main(void) {
  fresh();
  HANDLE token = NULL;
  BOOL r = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  report("OpenProcessToken", "the current process, TOKEN_QUERY", "%d, %s", r, token ? "token" : "null");
  DWORD needed = 0;
  SetLastError(0);
  r = GetTokenInformation(token, TokenUser, NULL, 0, &needed);
  report("GetTokenInformation", "TokenUser, the size probe", "%d, error %lu, size above 16 %d", r, GetLastError(),
         needed > 16);
  unsigned char buf[256];
  SetLastError(0);
  r = GetTokenInformation(token, TokenUser, buf, 8, &needed);
  report("GetTokenInformation", "TokenUser, a buffer too small", "%d, error %lu", r, GetLastError());
  r = GetTokenInformation(token, TokenUser, buf, sizeof buf, &needed);
  TOKEN_USER *user = (TOKEN_USER *)buf;
  int inside = (unsigned char *)user->User.Sid >= buf && (unsigned char *)user->User.Sid < buf + sizeof buf;
  report("GetTokenInformation", "TokenUser", "%d, the identifier inside the buffer %d", r, inside);
  LPWSTR text = NULL;
  r = ConvertSidToStringSidW(user->User.Sid, &text);
  report("ConvertSidToStringSidW", "the user", "%d, starts S-1-5- %d", r, text && !wcsncmp(text, L"S-1-5-", 6));
  report("LocalFree", "the identifier's text", "%s", LocalFree(text) ? "handle" : "null");
  report("CloseHandle", "a token", "%d", CloseHandle(token));
  return 0;
}
