/* Finding and walking windows: the tree's order, FindWindow(Ex)W, enumeration, parents and
   ancestors, state queries, and WindowFromPoint's descent. */
#include "probe.h"

/* Builds a small window tree and reports how it looks through GetWindow, the enumeration and find
   functions, GetAncestor and GetParent, the state queries and WindowFromPoint. tree() creates the
   basic shape and main keeps adding popups, message-only windows and children to it, so what a
   later query sees depends on the steps before it. Enumerations gather names in the shared buffer
   "listed" through list_one, and searches are turned into text by found(). The hit tests at the
   end start over with a new tree, because the earlier steps have changed the first one. */
#define CLS ((LPCWSTR)(ULONG_PTR)probe_atom)
#define STYLE_CHILD (WS_CHILD | WS_VISIBLE)
#define STYLE_TOP (WS_POPUP | WS_VISIBLE)
#define BAD_HWND stale()

/* Shared between main and the callback, which only appends, so it must be emptied before each
   enumeration. */
static char listed[1024];

/* Appends the window's name and continues until it meets stop_at. That window is listed before the
   enumeration ends; a stop_at of 0 never ends it. */
static BOOL CALLBACK list_one(HWND h, LPARAM stop_at) {
  const char *n = nm(h);
  /* Windows that nm calls "other" are left out, so the list does not depend on what else is open
     on the desktop. */
  if (strcmp(n, "other")) {
    /* The bound is the space left less one for the terminator, so a list that is too long is cut
       off instead of overrunning the buffer. */
    if (listed[0]) strncat(listed, " ", sizeof listed - strlen(listed) - 1);
    strncat(listed, n, sizeof listed - strlen(listed) - 1);
  }
  return !(stop_at && (HWND)stop_at == h);
}

/* top: c1 (with g1 below it), c2, c3, created in that order. */
static HWND tree(HWND *c1, HWND *c2, HWND *c3, HWND *g1) {
  HWND top = make("top", NULL, STYLE_TOP, 0, 0, 0, 400, 300);
  *c1 = make("c1", top, STYLE_CHILD, 0, 10, 10, 100, 100);
  *c2 = make("c2", top, STYLE_CHILD, 0, 50, 50, 100, 100);
  *c3 = make("c3", top, STYLE_CHILD, 0, 300, 200, 50, 50);
  *g1 = make("g1", *c1, STYLE_CHILD, 0, 5, 5, 20, 20);
  return top;
}

/* Returns a static buffer that the next call overwrites, so use it once per report. It prints the
   last error without clearing it: a code set by one search shows up in later reports until
   SetLastError(0) is called. */
static const char *found(HWND h) {
  static char text[64];
  snprintf(text, sizeof text, "%s, error %lu", nm(h), GetLastError());
  return text;
}

int main(void) {
  HWND c1, c2, c3, g1, top;
  char text[1024];

  fresh();
  top = tree(&c1, &c2, &c3, &g1);
  order_text(top, text, sizeof text);
  report("GetWindow", "children in creation order", "%s", text);
  make("p", NULL, WS_POPUP, 0, 0, 0, 10, 10);
  HWND q = make("q", NULL, WS_POPUP, 0, 0, 0, 10, 10);
  order_text(NULL, text, sizeof text);
  report("GetWindow", "top-level windows in creation order", "%s", text);
  /* c2 is the middle one of three siblings, so it has both a next and a previous window. */
  report("GetWindow", "first, last, next, previous of c2", "%s %s %s %s", nm(GetWindow(c2, GW_HWNDFIRST)),
         nm(GetWindow(c2, GW_HWNDLAST)), nm(GetWindow(c2, GW_HWNDNEXT)), nm(GetWindow(c2, GW_HWNDPREV)));
  /* Only the first answer names a window below: c1 holds g1, while g1 has no child and top has no
     owner. */
  report("GetWindow", "owner and child", "%s %s %s", nm(GetWindow(c1, GW_CHILD)), nm(GetWindow(g1, GW_CHILD)),
         nm(GetWindow(top, GW_OWNER)));
  SetLastError(0);
  report("GetWindow", "invalid window", "%s", found(GetWindow(BAD_HWND, GW_HWNDNEXT)));
  report("GetDesktopWindow", "is the parent of top-level windows", "%s",
         nm(GetAncestor(top, GA_PARENT)));

  listed[0] = 0;
  SetLastError(0);
  BOOL r = EnumChildWindows(top, list_one, 0);
  report("EnumChildWindows", "every descendant", "%d, %s", r, listed);
  listed[0] = 0;
  /* c1 itself has a child, so the list shows whether the walk ends at c1 before going down to g1. */
  r = EnumChildWindows(top, list_one, (LPARAM)c1);
  report("EnumChildWindows", "stopped by the callback", "%d, %s", r, listed);
  listed[0] = 0;
  SetLastError(0);
  r = EnumChildWindows(c3, list_one, 0);
  /* An empty list is printed as a dash. */
  report("EnumChildWindows", "no children", "%d, error %lu, %s", r, GetLastError(), listed[0] ? listed : "-");
  listed[0] = 0;
  SetLastError(0);
  r = EnumChildWindows(BAD_HWND, list_one, 0);
  report("EnumChildWindows", "invalid window", "%d, error %lu", r, GetLastError());
  listed[0] = 0;
  r = EnumWindows(list_one, 0);
  /* p and q are hidden, so the list also shows that enumeration does not depend on visibility. */
  report("EnumWindows", "top-level windows only", "%d, %s", r, listed);
  listed[0] = 0;
  r = EnumWindows(list_one, (LPARAM)q);
  report("EnumWindows", "stopped by the callback", "%d, %s", r, listed);

  SetLastError(0);
  report("FindWindowExW", "first child of the class", "%s", found(FindWindowExW(top, NULL, CLS, NULL)));
  /* The search starts behind c1, so c2 is the first candidate. Here the class is given as a
     string; the call above passes the same argument as an atom. */
  report("FindWindowExW", "after c1", "%s", found(FindWindowExW(top, c1, L"probewindow", NULL)));
  /* The window's title is "c3" in lower case; titles are compared without regard to case. */
  report("FindWindowExW", "by title", "%s", found(FindWindowExW(top, NULL, NULL, L"C3")));
  report("FindWindowExW", "grandchildren are not searched", "%s", found(FindWindowExW(top, NULL, NULL, L"g1")));
  report("FindWindowExW", "after the last", "%s", found(FindWindowExW(top, c3, NULL, NULL)));
  SetLastError(0);
  report("FindWindowExW", "invalid parent", "%s", found(FindWindowExW(BAD_HWND, NULL, NULL, NULL)));
  SetLastError(0);
  /* g1 lies below c1, so it is a descendant of top but not a direct child, and cannot mark a
     starting place among top's children. */
  report("FindWindowExW", "after a window that is not a child", "%s", found(FindWindowExW(top, g1, NULL, NULL)));
  SetLastError(0);
  report("FindWindowW", "top-level by title", "%s", found(FindWindowW(NULL, L"P")));
  report("FindWindowW", "children are not searched", "%s", found(FindWindowW(NULL, L"c1")));
  report("FindWindowW", "by class atom", "%s", found(FindWindowW(CLS, L"q")));
  report("FindWindowW", "an empty title matches only an empty title", "%s", found(FindWindowW(CLS, L"")));

  /* HWND_MESSAGE as parent makes a message-only window, which is not one of the desktop's
     top-level windows; the next searches show which calls still reach it. */
  HWND m = make("m", HWND_MESSAGE, 0, 0, 0, 0, 0, 0);
  SetLastError(0);
  report("FindWindowW", "message-only window", "%s", found(FindWindowW(NULL, L"m")));
  /* With both the parent and the starting window NULL, the search covers message-only windows as
     well as top-level ones. */
  report("FindWindowExW", "message-only window, both NULL", "%s", found(FindWindowExW(NULL, NULL, NULL, L"m")));
  report("FindWindowExW", "message-only window, HWND_MESSAGE", "%s",
         found(FindWindowExW(HWND_MESSAGE, NULL, NULL, L"m")));
  /* The reverse case: "p" is a top-level window, so a search among message-only windows should not
     find it. */
  report("FindWindowExW", "top-level window, HWND_MESSAGE", "%s",
         found(FindWindowExW(HWND_MESSAGE, NULL, NULL, L"p")));
  report("GetAncestor", "message-only window's parent", "%s", nm(GetAncestor(m, GA_PARENT)));

  /* For a popup the window passed as parent becomes its owner. GetParent therefore answers top,
     while GA_PARENT below answers the desktop. */
  HWND owned = make("owned", top, WS_POPUP, 0, 0, 0, 10, 10);
  report("GetParent", "child, owned popup, top-level", "%s %s %s", nm(GetParent(c1)), nm(GetParent(owned)),
         nm(GetParent(top)));
  report("GetAncestor", "GA_PARENT of g1, owned, desktop", "%s %s %s", nm(GetAncestor(g1, GA_PARENT)),
         nm(GetAncestor(owned, GA_PARENT)), nm(GetAncestor(GetDesktopWindow(), GA_PARENT)));
  report("GetAncestor", "GA_ROOT and GA_ROOTOWNER", "%s %s %s %s", nm(GetAncestor(g1, GA_ROOT)),
         nm(GetAncestor(owned, GA_ROOT)), nm(GetAncestor(g1, GA_ROOTOWNER)), nm(GetAncestor(owned, GA_ROOTOWNER)));
  /* GA_ROOTOWNER walks the chain GetParent answers: parents of WS_CHILD windows, owners of
     popups. */
  HWND message_root = GetAncestor(m, GA_PARENT);
  HWND mc = make("mc", HWND_MESSAGE, WS_CHILD, 0, 0, 0, 0, 0);
  HWND oc = make("oc", owned, WS_CHILD, 0, 0, 0, 5, 5);
  HWND placed = make("placed", NULL, WS_POPUP, 0, 0, 0, 10, 10);
  /* Changes the parent but neither the popup style nor the owner, of which there is none. The
     owner chain of "placed" therefore ends at itself, although it sits under c3. */
  SetParent(placed, c3);
  HWND root_owner = GetAncestor(mc, GA_ROOTOWNER);
  /* The root of the message-only windows is not one that make created, so it is recognised by
     comparing handles instead of by its name. */
  report("GetAncestor", "GA_ROOTOWNER of a message-only child, an owned popup's child, a popup under a child",
         "%s %s %s", root_owner == message_root ? "message-root" : nm(root_owner), nm(GetAncestor(oc, GA_ROOTOWNER)),
         nm(GetAncestor(placed, GA_ROOTOWNER)));
  SetLastError(0);
  report("GetAncestor", "invalid window", "%s", found(GetAncestor(BAD_HWND, GA_ROOT)));

  DWORD pid = 0, tid = GetWindowThreadProcessId(c1, &pid);
  report("GetWindowThreadProcessId", "own window", "%s %s", tid == GetCurrentThreadId() ? "this thread" : "other",
         pid == GetCurrentProcessId() ? "this process" : "other");
  SetLastError(0);
  pid = 7;
  tid = GetWindowThreadProcessId(BAD_HWND, &pid);
  report("GetWindowThreadProcessId", "invalid window", "%lu, error %lu", tid, GetLastError());
  /* The process id is optional; the thread id is returned without it. */
  report("GetWindowThreadProcessId", "NULL pid", "%s",
         GetWindowThreadProcessId(c1, NULL) == GetCurrentThreadId() ? "this thread" : "other");

  ShowWindow(c2, SW_HIDE);
  /* h1 has WS_VISIBLE itself but is created under the hidden c2, and a window counts as visible
     only if all its parents are. */
  report("IsWindowVisible", "visible, hidden, under a hidden parent", "%d %d %d", IsWindowVisible(c1),
         IsWindowVisible(c2), IsWindowVisible(make("h1", c2, STYLE_CHILD, 0, 0, 0, 5, 5)));
  ShowWindow(c2, SW_SHOW);
  /* Minimised from creation through its style, without a call to ShowWindow. */
  HWND icon = make("icon", NULL, WS_POPUP | WS_MINIMIZE, 0, 0, 0, 10, 10);
  report("IsIconic", "minimized style, plain", "%d %d", IsIconic(icon), IsIconic(top));
  SetLastError(0);
  report("IsWindowVisible", "invalid window", "%d, error %lu", IsWindowVisible(BAD_HWND), GetLastError());
  SetLastError(0);
  report("IsIconic", "invalid window", "%d, error %lu", IsIconic(BAD_HWND), GetLastError());
  HWND gone = make("gone", NULL, WS_POPUP, 0, 0, 0, 10, 10);
  /* The variable keeps the handle's value after the window is gone, which gives IsWindow a
     destroyed window to judge. */
  DestroyWindow(gone);
  SetLastError(0);
  report("IsWindow", "live, destroyed, NULL", "%d %d %d, error %lu", IsWindow(top), IsWindow(gone), IsWindow(NULL),
         GetLastError());

  /* The descent: top at (0,0) 400x300, c1 (10,10) 100x100 with g1 (15,15) 20x20, c2 (50,50) over
     part of c1, c3 (300,200). */
  fresh();
  top = tree(&c1, &c2, &c3, &g1);
  /* Screen points: 20,20 is inside g1, which covers 15 to 35; 60,60 is inside both c1 and c2;
     200,20 is over top alone; 900,900 is beyond its 400x300. */
  static const struct {
    const char *name;
    int x, y;
  } points[] = {{"the grandchild", 20, 20}, {"where c1 and c2 overlap", 60, 60}, {"c3", 310, 210},
                {"the parent alone", 200, 20}, {"outside every window", 900, 900}};
  for (size_t i = 0; i < sizeof points / sizeof points[0]; ++i) {
    POINT pt = {points[i].x, points[i].y};
    report("WindowFromPoint", points[i].name, "%s", nm(WindowFromPoint(pt)));
  }
  EnableWindow(c3, FALSE);
  /* The same point as in the "c3" row above, so a different answer can only come from the window
     being disabled. */
  POINT at_c3 = {310, 210};
  report("WindowFromPoint", "a disabled child", "%s", nm(WindowFromPoint(at_c3)));
  set_hit_answer(c1, HTTRANSPARENT);
  /* Inside c1, which starts at 10, but short of g1 at 15, so c1 itself is the deepest window there
     and its HTTRANSPARENT answer counts. */
  POINT at_c1 = {12, 12};
  trace_start(TRACE_HIT);
  HWND hit = WindowFromPoint(at_c1);
  report("WindowFromPoint", "a child answering HTTRANSPARENT", "%s, messages %s", nm(hit), trace_stop());
  /* Inside g1 while c1 still answers HTTRANSPARENT. The trace shows whether c1 is asked at all on
     the way down to its child. */
  POINT at_g1 = {20, 20};
  trace_start(TRACE_HIT);
  hit = WindowFromPoint(at_g1);
  report("WindowFromPoint", "WM_NCHITTEST goes to the window found", "%s, messages %s", nm(hit), trace_stop());
  return 0;
}
