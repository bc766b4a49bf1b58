// A window's style change, as SetWindowLongPtrW(GWL_STYLE / GWL_EXSTYLE) makes it; shell32's
// DragAcceptFiles goes the same way.
#include "winsim/desktop.h"

namespace winsim {

DWORD change_style(Handle h, int index, DWORD value) {
  STYLESTRUCT change{};
  {
    Lock lock(state_mutex());
    Window* w = find_window(h);
    if (!w) return 0;
    change = {index == win::GWL_STYLE ? w->style : w->exstyle, value};
  }
  send_message(h, win::WM_STYLECHANGING, static_cast<WPARAM>(static_cast<intptr_t>(index)),
               reinterpret_cast<LPARAM>(&change));
  {
    Lock lock(state_mutex());
    Window* w = find_window(h);
    if (!w) return 0;
    // A window without WS_CHILD always clips its siblings, as CreateWindowEx makes it;
    // WS_EX_TOPMOST is SetWindowPos's to change (HWND_TOPMOST, HWND_NOTOPMOST), so the bit given
    // here is ignored. WM_STYLECHANGED then tells the style the window has.
    if (index == win::GWL_STYLE)
      w->style = change.styleNew | (change.styleNew & win::WS_CHILD ? 0 : win::WS_CLIPSIBLINGS);
    else
      w->exstyle = (change.styleNew & ~win::WS_EX_TOPMOST) | (w->exstyle & win::WS_EX_TOPMOST);
    change.styleNew = index == win::GWL_STYLE ? w->style : w->exstyle;
  }
  send_message(h, win::WM_STYLECHANGED, static_cast<WPARAM>(static_cast<intptr_t>(index)),
               reinterpret_cast<LPARAM>(&change));
  return change.styleOld;
}

}  // namespace winsim
