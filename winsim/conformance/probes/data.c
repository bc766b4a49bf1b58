/* Window data and procedures: GetWindowLong(Ptr)W / SetWindowLong(Ptr)W, CallWindowProcW,
   DefWindowProcW. */
#include "probe.h"

#define BAD_HWND stale()

/* Raised only by counting_proc and read by main after CallWindowProcW, as proof that the procedure
   really ran. */
static int calls_seen;
/* Answers WM_USER with 42, a value that stands out from the default answer main asks for later.
   The rest goes to DefWindowProcW so the window keeps working while this procedure is installed. */
static LRESULT CALLBACK counting_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER) ++calls_seen;
  return m == WM_USER ? 42 : DefWindowProcW(h, m, wp, lp);
}

/* Turns a procedure value into a fixed word, because a raw address may differ from run to run and
   would make the reports impossible to compare. A value that is neither of the two known addresses
   reads as "other", and zero as "null". */
static const char *proc_name(LONG_PTR p) {
  if (p == (LONG_PTR)probe_proc) return "probe proc";
  if (p == (LONG_PTR)counting_proc) return "counting proc";
  return p ? "other" : "null";
}

int main(void) {
  char order[256], text[128];

  fresh();
  HWND owner = make("owner", NULL, WS_POPUP | WS_VISIBLE, 0, 0, 0, 100, 100);
  /* The same window is given as owner to a WS_POPUP and as parent to a WS_CHILD, so one
     GWLP_HWNDPARENT report covers both relations. */
  HWND popup = make("popup", owner, WS_POPUP, 0, 0, 0, 50, 50);
  HWND child = make("child", owner, WS_CHILD | WS_VISIBLE, 0, 0, 0, 50, 50);
  report("GetWindowLongPtrW", "GWL_STYLE of a popup and a child", "%#llx %#llx",
         (unsigned long long)GetWindowLongPtrW(popup, GWL_STYLE), (unsigned long long)GetWindowLongPtrW(child, GWL_STYLE));
  report("GetWindowLongPtrW", "GWLP_HWNDPARENT of a popup and a child", "%s %s",
         nm((HWND)GetWindowLongPtrW(popup, GWLP_HWNDPARENT)), nm((HWND)GetWindowLongPtrW(child, GWLP_HWNDPARENT)));
  report("GetWindowLongPtrW", "GWLP_WNDPROC", "%s", proc_name(GetWindowLongPtrW(popup, GWLP_WNDPROC)));
  report("GetWindowLongPtrW", "GWLP_ID and GWLP_USERDATA of a new child", "%lld %lld",
         (long long)GetWindowLongPtrW(child, GWLP_ID), (long long)GetWindowLongPtrW(child, GWLP_USERDATA));
  /* Zero can be a genuine value as well as the sign of failure, so the last error is cleared first
     and reported with the result. The call under test is a statement of its own because C does not
     fix the order in which arguments are evaluated, and GetLastError has to run after it. */
  SetLastError(0);
  LONG_PTR v = GetWindowLongPtrW(popup, 12345);
  report("GetWindowLongPtrW", "unknown index", "%lld, error %lu", (long long)v, GetLastError());
  SetLastError(0);
  v = GetWindowLongPtrW(BAD_HWND, GWL_STYLE);
  report("GetWindowLongPtrW", "invalid window", "%lld, error %lu", (long long)v, GetLastError());

  /* The previous user data is 0, which looks the same as a failure. The planted 1234 shows whether
     a successful call leaves the last error as it was. */
  SetLastError(1234);
  v = SetWindowLongPtrW(popup, GWLP_USERDATA, 77);
  report("SetWindowLongPtrW", "GWLP_USERDATA from 0 leaves the last error", "%lld, error %lu", (long long)v,
         GetLastError());
  /* The return value should be the 77 stored just before, while the read-back shows the new -5
     with its sign kept. */
  v = SetWindowLongPtrW(popup, GWLP_USERDATA, -5);
  report("SetWindowLongPtrW", "GWLP_USERDATA returns the previous value", "%lld, now %lld", (long long)v,
         (long long)GetWindowLongPtrW(popup, GWLP_USERDATA));
  SetLastError(0);
  v = SetWindowLongPtrW(popup, 12345, 1);
  report("SetWindowLongPtrW", "unknown index", "%lld, error %lu", (long long)v, GetLastError());
  SetLastError(0);
  v = SetWindowLongPtrW(BAD_HWND, GWLP_USERDATA, 1);
  report("SetWindowLongPtrW", "invalid window", "%lld, error %lu", (long long)v, GetLastError());
  trace_start(TRACE_STYLE | TRACE_POS);
  /* The new value replaces the whole style rather than adding to it, so WS_POPUP has to be named
     again. The old style comes back in v, and the trace started above collects the messages sent
     during the change. */
  v = SetWindowLongPtrW(popup, GWL_STYLE, WS_POPUP | 0x00800000);
  report("SetWindowLongPtrW", "GWL_STYLE", "%#llx, messages %s, now %#llx", (unsigned long long)v, trace_stop(),
         (unsigned long long)GetWindowLongPtrW(popup, GWL_STYLE));
  report("SetWindowLongPtrW", "GWL_STYLE, the styles the messages carry", "%s", styles_text(text, sizeof text));
  trace_start(TRACE_STYLE | TRACE_POS);
  v = SetWindowLongPtrW(popup, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
  report("SetWindowLongPtrW", "GWL_EXSTYLE", "%#llx, messages %s, now %#llx", (unsigned long long)v, trace_stop(),
         (unsigned long long)GetWindowLongPtrW(popup, GWL_EXSTYLE));

  fresh();
  HWND a = make("a", NULL, WS_POPUP | WS_VISIBLE, 0, 0, 0, 10, 10);
  HWND b = make("b", NULL, WS_POPUP | WS_VISIBLE, 0, 0, 0, 10, 10);
  /* Only the style bit is set here. Raising b with HWND_TOP afterwards shows whether the bit alone
     has an effect: a window that is truly topmost stays above b, an ordinary one ends up below it. */
  SetWindowLongPtrW(a, GWL_EXSTYLE, WS_EX_TOPMOST);
  SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  order_text(NULL, order, sizeof order);
  report("SetWindowLongPtrW", "GWL_EXSTYLE with WS_EX_TOPMOST", "topmost %d, order %s",
         (GetWindowLongPtrW(a, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, order);
  report("SetWindowLongPtrW", "GWL_EXSTYLE with WS_EX_TOPMOST, the styles the messages carry", "%s",
         styles_text(text, sizeof text));
  /* The opposite case: the window becomes topmost through SetWindowPos, then its extended style is
     overwritten with 0. The bit read back tells whether that write can take the topmost state
     away. */
  SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowLongPtrW(a, GWL_EXSTYLE, 0);
  report("SetWindowLongPtrW", "GWL_EXSTYLE without WS_EX_TOPMOST on a topmost window", "topmost %d",
         (GetWindowLongPtrW(a, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
  report("SetWindowLongPtrW", "GWL_EXSTYLE without WS_EX_TOPMOST on a topmost window, the styles the messages carry",
         "%s", styles_text(text, sizeof text));

  SetLastError(0);
  /* A procedure address takes 64 bits on x64 and a LONG holds 32, so this index has no usable
     answer here. The result and the last error together record how the call refuses it. */
  LONG l = GetWindowLongW(a, GWLP_WNDPROC);
  report("GetWindowLongW", "GWLP_WNDPROC on x64", "%ld, error %lu", l, GetLastError());
  SetLastError(0);
  l = SetWindowLongW(a, GWLP_WNDPROC, 0);
  report("SetWindowLongW", "GWLP_WNDPROC on x64", "%ld, error %lu", l, GetLastError());
  l = SetWindowLongW(a, GWLP_USERDATA, -9);
  report("SetWindowLongW", "GWLP_USERDATA", "%ld, now %ld", l, GetWindowLongW(a, GWLP_USERDATA));
  report("GetWindowLongW", "GWL_STYLE", "%#lx", (unsigned long)GetWindowLongW(a, GWL_STYLE));

  /* The old procedure is kept because it is called by hand further down, after counting_proc has
     taken its place on the window. */
  LONG_PTR previous = SetWindowLongPtrW(a, GWLP_WNDPROC, (LONG_PTR)counting_proc);
  report("SetWindowLongPtrW", "GWLP_WNDPROC returns the previous procedure", "%s, now %s", proc_name(previous),
         proc_name(GetWindowLongPtrW(a, GWLP_WNDPROC)));
  /* The value goes through CallWindowProcW instead of being called directly, since
     GetWindowLongPtrW may return a handle that only CallWindowProcW can resolve. With WM_USER,
     counting_proc adds one to calls_seen and returns 42. */
  LRESULT r = CallWindowProcW((WNDPROC)GetWindowLongPtrW(a, GWLP_WNDPROC), a, WM_USER, 0, 0);
  report("CallWindowProcW", "the current procedure", "%lld, calls %d", (long long)r, calls_seen);
  /* The point 5,5 is in screen coordinates, packed as x in the low word and y in the high word. */
  r = CallWindowProcW((WNDPROC)previous, a, WM_NCHITTEST, 0, MAKELPARAM(5, 5));
  report("CallWindowProcW", "the previous procedure with WM_NCHITTEST", "%lld", (long long)r);

  /* These calls skip the window's own procedure, so counting_proc is not involved and WM_USER gets
     the system's default answer instead of 42. */
  report("DefWindowProcW", "WM_NCHITTEST inside", "%lld", (long long)DefWindowProcW(a, WM_NCHITTEST, 0, MAKELPARAM(5, 5)));
  report("DefWindowProcW", "WM_DROPFILES", "%lld", (long long)DefWindowProcW(a, WM_DROPFILES, 0, 0));
  report("DefWindowProcW", "WM_USER", "%lld", (long long)DefWindowProcW(a, WM_USER, 1, 2));
  HWND c = make("c", NULL, WS_POPUP, 0, 0, 0, 10, 10);
  /* The result is stored first so that IsWindow is certain to run after the message has been
     handled. Inside one argument list the two could be evaluated in either order. */
  LRESULT closed = DefWindowProcW(c, WM_CLOSE, 0, 0);
  report("DefWindowProcW", "WM_CLOSE destroys the window", "%lld, window %d", (long long)closed, IsWindow(c));
  /* WM_CLOSE uses up the window it is sent to, so the SC_CLOSE case needs a new one. */
  c = make("c2", NULL, WS_POPUP, 0, 0, 0, 10, 10);
  closed = DefWindowProcW(c, WM_SYSCOMMAND, SC_CLOSE, 0);
  report("DefWindowProcW", "WM_SYSCOMMAND SC_CLOSE", "%lld, window %d", (long long)closed, IsWindow(c));
  return 0;
}
