/* Showing and placing windows: ShowWindow's messages, minimise and restore, SetWindowPos,
   SetParent, a popup window under a non-desktop parent, coordinates, cursor and DPI. */
#include "probe.h"

/* Puts small groups of windows through ShowWindow, SetWindowPos, SetParent and coordinate calls,
   and reports what each call returned, which messages were traced and where the windows ended up.
   A scene starts with fresh() and creates its windows with make; a typical step then puts one call
   between trace_start and trace_stop and reads the z-order or rectangle once the trace has ended.
   Later steps start from the state that earlier ones left, so they cannot be reordered or removed
   freely. The text buffers and result variables are reused from step to step, so a value has to be
   reported before the next step overwrites it. */
#define TRACE_PLACE (TRACE_SHOW | TRACE_POS | TRACE_SIZEMOVE)
/* Expands to a call, so stale() runs again at each use and no handle is kept from one scene to the
   next. */
#define BAD_HWND stale()

/* One row makes one scenario. The word after the comma in the name is only a label; the visible
   field decides how the window is created, so the two must be kept in step. */
static const struct {
  const char *name;
  int cmd;
  int visible; /* before the call */
} shows[] = {
    {"SW_SHOWNA, hidden", SW_SHOWNA, 0},
    {"SW_SHOW, hidden", SW_SHOW, 0},
    {"SW_SHOWNOACTIVATE, hidden", SW_SHOWNOACTIVATE, 0},
    {"SW_SHOW, visible", SW_SHOW, 1},
    {"SW_SHOWNA, visible", SW_SHOWNA, 1},
    {"SW_HIDE, hidden", SW_HIDE, 0},
};

/* Returns 0 whatever the calls did; the findings are only in the report lines. */
int main(void) {
  char order[256], rect[64];

  /* "a" is created below "b"; each command goes to "a". */
  for (size_t i = 0; i < sizeof shows / sizeof shows[0]; ++i) {
    /* Every row gets its own pair of windows, so a z-order change made by one command does not
       carry over into the next row. */
    fresh();
    HWND a = make("a", NULL, WS_POPUP | (shows[i].visible ? WS_VISIBLE : 0), 0, 10, 10, 100, 80);
    /* "b" is always visible and covers 50..150 by 50..130, overlapping "a" at 10..110 by 10..90.
       As "a" starts below it, a command that raises "a" changes the order text. */
    make("b", NULL, WS_POPUP | WS_VISIBLE, 0, 50, 50, 100, 80);
    /* Tracing starts only after both windows exist, which keeps the messages of their creation out
       of the result. */
    trace_start(TRACE_PLACE);
    BOOL was = ShowWindow(a, shows[i].cmd);
    const char *seen = trace_stop();
    order_text(NULL, order, sizeof order);
    report("ShowWindow", shows[i].name, "%d, messages %s, order %s", was, seen, order);
  }

  /* "a" owns "p", which stays above it: raising "a" is a z-order change all the same. */
  {
    fresh();
    HWND owner = make("a", NULL, WS_POPUP | WS_VISIBLE, 0, 10, 10, 100, 80);
    make("p", owner, WS_POPUP | WS_VISIBLE, 0, 20, 20, 50, 50);
    trace_start(TRACE_PLACE);
    /* The owner is already visible here, so anything traced comes from the command's handling of
       position and order, not from a change of visibility. */
    BOOL shown = ShowWindow(owner, SW_SHOWNA);
    const char *messages = trace_stop();
    order_text(NULL, order, sizeof order);
    report("ShowWindow", "SW_SHOWNA, visible, below the popup it owns", "%d, messages %s, order %s", shown,
           messages, order);
    trace_start(TRACE_PLACE);
    /* SWP_NOMOVE and SWP_NOSIZE make the four zeros ignored, and SWP_NOACTIVATE leaves activation
       out, so the request is about z-order alone. It can be compared directly with the SW_SHOWNA
       case above. */
    SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    messages = trace_stop();
    order_text(NULL, order, sizeof order);
    report("SetWindowPos", "HWND_TOP, below the popup it owns", "messages %s, order %s", messages, order);
  }

  fresh();
  /* "c" stays visible throughout, so the scene still has a visible window after both "a" and "b"
     have been hidden. */
  make("c", NULL, WS_POPUP | WS_VISIBLE, 0, 0, 0, 10, 10);
  HWND a = make("a", NULL, WS_POPUP, 0, 10, 10, 100, 80);
  HWND b = make("b", NULL, WS_POPUP, 0, 50, 50, 100, 80);
  ShowWindow(a, SW_SHOW);
  ShowWindow(b, SW_SHOW); /* b is now the active window */
  trace_start(TRACE_PLACE);
  /* "a" has to be hidden first, while "b" is still active. In the other order, "a" could have
     become the active window by the time it was hidden, and the two scenarios would no longer
     differ. */
  BOOL was = ShowWindow(a, SW_HIDE);
  report("ShowWindow", "SW_HIDE, not the active window", "%d, messages %s", was, trace_stop());
  trace_start(TRACE_PLACE);
  was = ShowWindow(b, SW_HIDE);
  report("ShowWindow", "SW_HIDE, the active window", "%d, messages %s", was, trace_stop());

  fresh();
  /* The position is 10,20 and the size 100x80, so the unminimised window spans 10,20 to 110,100.
     That is the rectangle to compare with after the restore. */
  a = make("a", NULL, WS_POPUP | WS_VISIBLE, 0, 10, 20, 100, 80);
  trace_start(TRACE_PLACE);
  was = ShowWindow(a, SW_MINIMIZE);
  const char *seen = trace_stop();
  rect_text(a, rect, sizeof rect);
  report("ShowWindow", "SW_MINIMIZE", "%d, messages %s, iconic %d, rect %s", was, seen, IsIconic(a), rect);
  trace_start(TRACE_PLACE);
  was = ShowWindow(a, SW_RESTORE);
  seen = trace_stop();
  rect_text(a, rect, sizeof rect);
  report("ShowWindow", "SW_RESTORE of a minimised window", "%d, messages %s, iconic %d, rect %s", was, seen,
         IsIconic(a), rect);
  trace_start(TRACE_PLACE);
  /* Minimises by way of the default procedure instead of ShowWindow. It needs the restore above to
     start from a normal window, and it leaves the window minimised for the ShowWindowAsync step
     below. */
  DefWindowProcW(a, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  seen = trace_stop();
  rect_text(a, rect, sizeof rect);
  report("DefWindowProcW", "WM_SYSCOMMAND SC_MINIMIZE", "messages %s, iconic %d, rect %s", seen, IsIconic(a), rect);
  SetLastError(0);
  report("ShowWindow", "invalid window", "%d, error %lu", ShowWindow(BAD_HWND, SW_SHOW), GetLastError());
  /* No message loop runs here between the call and the reads, so the report shows the state
     directly after the return. */
  was = ShowWindowAsync(a, SW_RESTORE);
  rect_text(a, rect, sizeof rect);
  report("ShowWindowAsync", "own window", "%d, iconic %d, rect %s", was, IsIconic(a), rect);

  /* A popup window placed under a host that holds a child view, as a fence is. */
  fresh();
  /* With the host at 0,0, parent and screen coordinates are the same in this scene; the next scene
     moves the host to tell them apart. */
  HWND host = make("host", NULL, WS_POPUP | WS_VISIBLE, 0, 0, 0, 800, 600);
  make("view", host, WS_CHILD | WS_VISIBLE, 0, 0, 0, 800, 600);
  HWND fence = make("fence", NULL, WS_POPUP, 0, 100, 100, 200, 150);
  trace_start(TRACE_PLACE);
  /* SetParent does not alter WS_POPUP or WS_CHILD, so the fence keeps its popup style although it
     now sits among the host's children. */
  HWND previous = SetParent(fence, host);
  seen = trace_stop();
  /* Takes the order under the host, not that of the top-level windows, because the position
     relative to "view" is what matters now. */
  order_text(host, order, sizeof order);
  report("SetParent", "a hidden popup under a host", "%s, messages %s, order %s", nm(previous), seen, order);
  trace_start(TRACE_PLACE);
  was = ShowWindow(fence, SW_SHOWNA);
  seen = trace_stop();
  order_text(host, order, sizeof order);
  report("ShowWindow", "SW_SHOWNA, popup under a host", "%d, messages %s, order %s", was, seen, order);
  /* Runs outside any trace and only prepares the next step: the fence is visible but at the
     bottom, so the order afterwards tells whether SW_SHOWNA raises a window that is already shown. */
  SetWindowPos(fence, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  trace_start(TRACE_PLACE);
  was = ShowWindow(fence, SW_SHOWNA);
  seen = trace_stop();
  order_text(host, order, sizeof order);
  report("ShowWindow", "SW_SHOWNA, visible popup under a host", "%d, messages %s, order %s", was, seen, order);
  trace_start(TRACE_PLACE);
  was = ShowWindow(fence, SW_MINIMIZE);
  seen = trace_stop();
  rect_text(fence, rect, sizeof rect);
  report("ShowWindow", "SW_MINIMIZE, popup under a host", "%d, messages %s, rect %s", was, seen, rect);
  /* Undoes the minimise so that the next rectangle can be compared with the original 100,100 and
     200x150. */
  ShowWindow(fence, SW_RESTORE);
  rect_text(fence, rect, sizeof rect);
  report("GetWindowRect", "popup under a host, restored", "%s", rect);
  /* For a WS_POPUP window GetParent answers the owner, not the parent, and this one was created
     without an owner. */
  report("GetParent", "popup under a host", "%s", nm(GetParent(fence)));

  fresh();
  /* The host is away from the origin so that a change of coordinate base becomes visible. "shown"
     is created at 20,30: read as relative to the host, that is 120,80 on the screen; kept as a
     screen position, it stays 20,30. */
  host = make("host", NULL, WS_POPUP | WS_VISIBLE, 0, 100, 50, 800, 600);
  HWND view = make("view", host, WS_CHILD | WS_VISIBLE, 0, 0, 0, 800, 600);
  HWND shown = make("shown", NULL, WS_POPUP, 0, 20, 30, 200, 150);
  ShowWindow(shown, SW_SHOW); /* shown and active */
  trace_start(TRACE_PLACE);
  previous = SetParent(shown, host);
  seen = trace_stop();
  order_text(host, order, sizeof order);
  rect_text(shown, rect, sizeof rect);
  report("SetParent", "a visible popup under a host", "%s, messages %s, order %s, rect %s, visible %d", nm(previous),
         seen, order, rect, IsWindowVisible(shown));
  trace_start(TRACE_PLACE);
  /* A NULL parent stands for the desktop. The window comes from under the host, so this shows the
     opposite conversion of its position. */
  previous = SetParent(shown, NULL);
  seen = trace_stop();
  rect_text(shown, rect, sizeof rect);
  report("SetParent", "back to the desktop", "%s, messages %s, rect %s", nm(previous), seen, rect);
  SetLastError(0);
  /* The host is a live window, so the first argument is the only bad one. */
  previous = SetParent(BAD_HWND, host);
  report("SetParent", "invalid window", "%s, error %lu", nm(previous), GetLastError());
  SetLastError(0);
  /* Both handles are valid here; the request is impossible because "view" is a child of "host" and
     the tree would become a loop. */
  previous = SetParent(host, view);
  report("SetParent", "under its own child", "%s, error %lu", nm(previous), GetLastError());

  /* SetWindowPos on a child: parent coordinates in, screen coordinates out. */
  fresh();
  HWND top = make("top", NULL, WS_POPUP | WS_VISIBLE, 0, 100, 50, 400, 300);
  HWND c1 = make("c1", top, WS_CHILD | WS_VISIBLE, 0, 10, 10, 50, 50);
  HWND c2 = make("c2", top, WS_CHILD | WS_VISIBLE, 0, 20, 20, 50, 50);
  trace_start(TRACE_PLACE);
  /* 30,40 is relative to "top", whose origin is 100,50, so the new screen rectangle runs from
     130,90 to 190,160 for a size of 60x70. */
  BOOL done = SetWindowPos(c2, HWND_TOP, 30, 40, 60, 70, SWP_NOACTIVATE);
  seen = trace_stop();
  order_text(top, order, sizeof order);
  rect_text(c2, rect, sizeof rect);
  report("SetWindowPos", "move, size and raise a child", "%d, messages %s, order %s, rect %s", done, seen, order,
         rect);
  trace_start(TRACE_PLACE);
  /* Repeats the position and size just set, with SWP_NOZORDER so that the NULL is ignored. Nothing
     is left to change, and the trace shows which messages are sent even so. */
  done = SetWindowPos(c2, NULL, 30, 40, 60, 70, SWP_NOZORDER | SWP_NOACTIVATE);
  report("SetWindowPos", "to where it already is", "%d, messages %s", done, trace_stop());
  trace_start(TRACE_PLACE);
  done = SetWindowPos(c2, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  seen = trace_stop();
  order_text(top, order, sizeof order);
  report("SetWindowPos", "a child to the bottom", "%d, messages %s, order %s", done, seen, order);
  /* The second argument names the window that is to precede c2 in z-order, so c2 goes directly
     below c1. It is already there after the step before. */
  done = SetWindowPos(c2, c1, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  order_text(top, order, sizeof order);
  report("SetWindowPos", "a child after its sibling", "%d, order %s", done, order);
  HWND t2 = make("t2", NULL, WS_POPUP | WS_VISIBLE, 0, 0, 0, 10, 10);
  SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  /* "t2" is raised after "top" has become topmost. HWND_TOP reaches only the top of the windows
     that are not topmost, so the order of these two calls is the point of the case. */
  SetWindowPos(t2, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  order_text(NULL, order, sizeof order);
  report("SetWindowPos", "HWND_TOPMOST stays above HWND_TOP", "order %s, topmost %d", order,
         (GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
  SetWindowPos(top, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  report("SetWindowPos", "HWND_NOTOPMOST", "topmost %d", (GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
  SetLastError(0);
  report("SetWindowPos", "invalid window", "%d, error %lu", SetWindowPos(BAD_HWND, NULL, 0, 0, 0, 0, SWP_NOZORDER),
         GetLastError());
  SetLastError(0);
  report("GetWindowRect", "invalid window", "%d, error %lu", GetWindowRect(BAD_HWND, &(RECT){0}), GetLastError());
  /* c1 was never moved: 10,10 within a parent at 100,50 gives 110,60 to 160,110 on the screen. */
  rect_text(c1, rect, sizeof rect);
  report("GetWindowRect", "a child, in screen coordinates", "%s", rect);

  POINT pt = {150, 100};
  /* c1 has no border, so its client origin is its window origin, 110,60, and the point 150,100
     becomes 40,40. */
  done = ScreenToClient(c1, &pt);
  report("ScreenToClient", "a child's client area", "%d, %ld,%ld", done, pt.x, pt.y);
  /* The conversion works in place, so the point must be set again. For "top" at 100,50 the point
     5,5 becomes -95,-45, which is why the coordinates are printed as signed. */
  pt.x = 5;
  pt.y = 5;
  done = ScreenToClient(top, &pt);
  report("ScreenToClient", "left of and above the window", "%d, %ld,%ld", done, pt.x, pt.y);
  SetLastError(0);
  done = ScreenToClient(BAD_HWND, &pt);
  report("ScreenToClient", "invalid window", "%d, error %lu", done, GetLastError());
  /* Two different values, neither of them zero, so swapped coordinates or an unwritten result
     would show up against the zeroed point below. */
  SetCursorPos(321, 123);
  POINT cursor = {0, 0};
  done = GetCursorPos(&cursor);
  report("GetCursorPos", "after the cursor moved", "%d, %ld,%ld", done, cursor.x, cursor.y);
  report("GetDpiForWindow", "a window, an invalid window", "%u %u", GetDpiForWindow(c1), GetDpiForWindow(BAD_HWND));
  return 0;
}
