/* Regions: CreateRoundRectRgn's edges as WindowFromPoint sees them, SetWindowRgn, DeleteObject. */
#include "probe.h"

/* Lays a shaped window over a larger one and asks WindowFromPoint which of the two is hit, then
   takes region handles through creation, use on a window and deletion. A row gives a corner
   ellipse size, 0 for square corners, and a point relative to the shaped window. The points come
   in pairs around an edge or corner, such as x 98 and 99 in a window whose columns run from 0 to
   99, so the change from hit to miss shows where the region ends. Ownership sets the order in the
   second half: a region that a window has accepted belongs to the system. */
static const struct {
  const char *name;
  int ellipse;
  int x, y;
} points[] = {
    {"square, left edge", 0, 0, 30},    {"square, last column", 0, 98, 30}, {"square, right edge", 0, 99, 30},
    {"square, last row", 0, 30, 58},    {"square, bottom edge", 0, 30, 59}, {"square, bottom right", 0, 99, 59},
    {"round, corner cut", 20, 1, 1},    {"round, inside corner", 20, 8, 8}, {"round, top middle", 20, 50, 0},
    {"round, last column", 20, 98, 30}, {"round, right edge", 20, 99, 30},  {"round, bottom right cut", 20, 97, 57},
};

int main(void) {
  for (size_t i = 0; i < sizeof points / sizeof points[0]; ++i) {
    fresh();
    HWND under = make("under", NULL, WS_POPUP | WS_VISIBLE, 0, 50, 50, 300, 300);
    HWND shaped = make("shaped", NULL, WS_POPUP | WS_VISIBLE, 0, 100, 100, 100, 60);
    /* The region is created in place and no handle is kept, since the system owns it once the
       window accepts it. */
    SetWindowRgn(shaped, CreateRoundRectRgn(0, 0, 100, 60, points[i].ellipse, points[i].ellipse), FALSE);
    /* Turns the row's point into screen coordinates: 98,30 becomes 198,130. All the points lie
       inside "under", which spans 50 to 350 both ways, so a miss on "shaped" is reported as a hit
       on "under". */
    POINT pt = {100 + points[i].x, 100 + points[i].y};
    (void)under;
    report("WindowFromPoint", points[i].name, "%s", nm(WindowFromPoint(pt)));
  }

  fresh();
  HWND h = make("a", NULL, WS_POPUP | WS_VISIBLE, 0, 100, 100, 100, 60);
  HRGN free_rgn = CreateRoundRectRgn(0, 0, 10, 10, 4, 4);
  report("CreateRoundRectRgn", "handle", "%s", free_rgn ? "region" : "null");
  /* Gives the bottom right corner first, to show whether reversed corners still make a region. */
  HRGN swapped = CreateRoundRectRgn(10, 10, 0, 0, 4, 4);
  report("CreateRoundRectRgn", "corners given in reverse", "%s", swapped ? "region" : "null");
  SetLastError(0);
  report("DeleteObject", "a region the caller owns", "%d", DeleteObject(free_rgn));
  report("DeleteObject", "the same region again", "%d", DeleteObject(free_rgn));
  report("DeleteObject", "NULL", "%d", DeleteObject(NULL));
  DeleteObject(swapped);

  HRGN owned = CreateRoundRectRgn(0, 0, 100, 60, 20, 20);
  SetLastError(0);
  trace_start(TRACE_POS);
  /* From here on the system owns the region, so this code neither uses nor deletes "owned" again. */
  int set = SetWindowRgn(h, owned, TRUE);
  report("SetWindowRgn", "a region, redraw", "%d, messages %s", set, trace_stop());
  trace_start(TRACE_POS);
  set = SetWindowRgn(h, NULL, FALSE);
  report("SetWindowRgn", "NULL removes it, no redraw", "%d, messages %s", set, trace_stop());
  SetLastError(0);
  HRGN spare = CreateRoundRectRgn(0, 0, 10, 10, 0, 0);
  /* A failed call leaves the region with the caller, which is why "spare", unlike "owned", is
     deleted below. */
  set = SetWindowRgn(stale(), spare, FALSE);
  report("SetWindowRgn", "invalid window", "%d, error %lu", set, GetLastError());
  DeleteObject(spare);
  return 0;
}
