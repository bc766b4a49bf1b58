/* What every Windows probe program shares: the report line, names for handles, windows of one
   class whose procedure records the messages winsim models, and a fresh start per scenario.
   Each probe prints "function<TAB>scenario<TAB>observation" lines; its Python twin prints the
   same lines from winsim, and run.py compares them. */
#ifndef PROBE_H
#define PROBE_H

#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

static void report(const char *function, const char *scenario, const char *fmt, ...) {
  char text[4096];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  printf("%s\t%s\t%s\n", function, scenario, text);
  fflush(stdout);
}

/* Handles are printed by name: the name a scenario gave the window, "null", "desktop",
   "message-root" or "other", so that the lines do not depend on the numbers handed out. */
#define MAX_NAMED 64
static struct {
  HWND h;
  char name[32];
} named[MAX_NAMED];
static int named_count;

static void name_window(HWND h, const char *name) {
  if (named_count < MAX_NAMED) {
    named[named_count].h = h;
    snprintf(named[named_count].name, sizeof named[named_count].name, "%s", name);
    ++named_count;
  }
}

static const char *nm(HWND h) {
  if (!h) return "null";
  if (h == GetDesktopWindow()) return "desktop";
  for (int i = 0; i < named_count; ++i)
    if (named[i].h == h) return named[i].name;
  return "other";
}

/* Message trace of the probe windows: the messages winsim models, each as name:message(...). */
static char trace_text[16384];
static int tracing;
static int trace_mask = ~0; /* which kinds are recorded, in the TRACE_ bits below */
enum { TRACE_SHOW = 1, TRACE_POS = 2, TRACE_SIZEMOVE = 4, TRACE_STYLE = 8, TRACE_HIT = 16 };

static void trace_add(const char *fmt, ...) {
  size_t used = strlen(trace_text);
  if (used + 1 >= sizeof trace_text) return;
  if (used) trace_text[used++] = ' ';
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(trace_text + used, sizeof trace_text - used, fmt, ap);
  va_end(ap);
}

static void trace_start(int mask) {
  trace_text[0] = 0;
  trace_mask = mask;
  tracing = 1;
}

static const char *trace_stop(void) {
  tracing = 0;
  return trace_text[0] ? trace_text : "-";
}

/* The SWP_ flags Windows documents; others that Wine passes (internal ones) are left out. */
static const char *swp_names(UINT flags, char *out, size_t cap) {
  static const struct {
    UINT bit;
    const char *name;
  } names[] = {{0x1, "NOSIZE"},        {0x2, "NOMOVE"},         {0x4, "NOZORDER"},      {0x8, "NOREDRAW"},
               {0x10, "NOACTIVATE"},   {0x20, "FRAMECHANGED"},  {0x40, "SHOWWINDOW"},   {0x80, "HIDEWINDOW"},
               {0x100, "NOCOPYBITS"},  {0x200, "NOOWNERZORDER"}, {0x400, "NOSENDCHANGING"},
               {0x2000, "DEFERERASE"}, {0x4000, "ASYNCWINDOWPOS"}};
  out[0] = 0;
  for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
    if (flags & names[i].bit) {
      if (out[0]) strncat(out, "|", cap - strlen(out) - 1);
      strncat(out, names[i].name, cap - strlen(out) - 1);
    }
  if (!out[0]) snprintf(out, cap, "0");
  return out;
}

static void trace_windowpos(HWND h, const char *what, const WINDOWPOS *p) {
  char flags[256], where[64] = "", size[64] = "";
  swp_names(p->flags, flags, sizeof flags);
  if (!(p->flags & SWP_NOMOVE)) snprintf(where, sizeof where, " at %d,%d", p->x, p->y);
  if (!(p->flags & SWP_NOSIZE)) snprintf(size, sizeof size, " %dx%d", p->cx, p->cy);
  trace_add("%s:%s(%s%s%s)", nm(h), what, flags, where, size);
}

/* The STYLESTRUCTs of the latest WM_STYLECHANGING and WM_STYLECHANGED a probe window got. */
static STYLESTRUCT style_changing, style_changed;

static const char *styles_text(char *out, size_t cap) {
  snprintf(out, cap, "changing %#lx->%#lx, changed %#lx->%#lx", style_changing.styleOld, style_changing.styleNew,
           style_changed.styleOld, style_changed.styleNew);
  return out;
}

/* What a probe window answers to WM_NCHITTEST, per window (0: the default procedure's). */
static struct {
  HWND h;
  LRESULT answer;
} hit_answers[16];

static void set_hit_answer(HWND h, LRESULT answer) {
  for (int i = 0; i < 16; ++i)
    if (!hit_answers[i].h || hit_answers[i].h == h) {
      hit_answers[i].h = h;
      hit_answers[i].answer = answer;
      return;
    }
}

static LRESULT CALLBACK probe_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (tracing) {
    switch (m) {
      case WM_SHOWWINDOW:
        if (trace_mask & TRACE_SHOW) trace_add("%s:show(%d)", nm(h), (int)wp);
        break;
      case WM_WINDOWPOSCHANGING:
        if (trace_mask & TRACE_POS) trace_windowpos(h, "changing", (const WINDOWPOS *)lp);
        break;
      case WM_WINDOWPOSCHANGED:
        if (trace_mask & TRACE_POS) trace_windowpos(h, "changed", (const WINDOWPOS *)lp);
        break;
      case WM_SIZE:
        if (trace_mask & TRACE_SIZEMOVE)
          trace_add("%s:size(%d,%d,%d)", nm(h), (int)wp, (short)LOWORD(lp), (short)HIWORD(lp));
        break;
      case WM_MOVE:
        if (trace_mask & TRACE_SIZEMOVE) trace_add("%s:move(%d,%d)", nm(h), (short)LOWORD(lp), (short)HIWORD(lp));
        break;
      case WM_STYLECHANGING:
      case WM_STYLECHANGED:
        if (trace_mask & TRACE_STYLE)
          trace_add("%s:%s(%d)", nm(h), m == WM_STYLECHANGING ? "stylechanging" : "stylechanged", (int)wp);
        break;
      case WM_NCHITTEST:
        if (trace_mask & TRACE_HIT) trace_add("%s:nchittest", nm(h));
        break;
    }
  }
  if (m == WM_STYLECHANGING) style_changing = *(const STYLESTRUCT *)lp;
  if (m == WM_STYLECHANGED) style_changed = *(const STYLESTRUCT *)lp;
  if (m == WM_NCHITTEST)
    for (int i = 0; i < 16; ++i)
      if (hit_answers[i].h == h && hit_answers[i].answer) return hit_answers[i].answer;
  return DefWindowProcW(h, m, wp, lp);
}

/* A window of the probe class, as the Python twin's make() builds it: a WS_CHILD style makes it
   a child of `parent`; otherwise `parent` is its owner. */
static ATOM probe_atom;

static HWND make(const char *name, HWND parent, DWORD style, DWORD exstyle, int x, int y, int w, int h) {
  if (!probe_atom) {
    WNDCLASSW wc = {0};
    wc.lpfnWndProc = probe_proc;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.lpszClassName = L"ProbeWindow";
    probe_atom = RegisterClassW(&wc);
  }
  wchar_t title[32];
  MultiByteToWideChar(CP_UTF8, 0, name, -1, title, 32);
  HWND hwnd = CreateWindowExW(exstyle, L"ProbeWindow", title, style, x, y, w, h, parent, NULL,
                              GetModuleHandleW(NULL), NULL);
  name_window(hwnd, name);
  return hwnd;
}

/* A fresh start for the next scenario: the named windows destroyed, names, hit answers and
   trace cleared, last error 0. */
static void fresh(void) {
  tracing = 0;
  for (int i = named_count - 1; i >= 0; --i)
    if (IsWindow(named[i].h) && GetAncestor(named[i].h, GA_PARENT) == GetDesktopWindow()) DestroyWindow(named[i].h);
  for (int i = named_count - 1; i >= 0; --i)
    if (IsWindow(named[i].h)) DestroyWindow(named[i].h);
  named_count = 0;
  memset(hit_answers, 0, sizeof hit_answers);
  SetLastError(0);
}

/* The handle of a window that no longer exists: the invalid handle a caller is likely to hold. */
static HWND stale(void) {
  HWND h = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 1, 1, NULL, NULL, NULL, NULL);
  DestroyWindow(h);
  return h;
}

static void rect_text(HWND h, char *out, size_t cap) {
  RECT r;
  if (GetWindowRect(h, &r))
    snprintf(out, cap, "(%ld,%ld,%ld,%ld)", r.left, r.top, r.right, r.bottom);
  else
    snprintf(out, cap, "fails(%lu)", GetLastError());
}

/* The children of `parent` (top-level windows for NULL) that are named, in z-order, top first. */
static void order_text(HWND parent, char *out, size_t cap) {
  out[0] = 0;
  HWND c = GetWindow(parent ? parent : GetDesktopWindow(), GW_CHILD);
  for (; c; c = GetWindow(c, GW_HWNDNEXT)) {
    const char *n = nm(c);
    if (!strcmp(n, "other")) continue;
    if (out[0]) strncat(out, " ", cap - strlen(out) - 1);
    strncat(out, n, cap - strlen(out) - 1);
  }
  if (!out[0]) snprintf(out, cap, "-");
}

#endif
