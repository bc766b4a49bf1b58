// user32: window position, size, z-order, visibility, region, DPI and the cursor.
#include <algorithm>

#include "user32.h"

using namespace user32;
using winsim::desktop;
using winsim::find_window;
using winsim::guarded;
using winsim::state_mutex;
using winsim::to_hwnd;
using winsim::Window;

namespace {

constexpr int kIconicX = -32000, kIconicY = -32000, kIconicW = 160, kIconicH = 28;

// Moves the owned windows of `owner` to just above it, keeping their order. Lock held.
void raise_owned(const Window& owner) {
  auto& s = find_window(owner.parent)->children;
  std::vector<Handle> owned;
  for (Handle c : s)
    if (find_window(c)->owner == owner.handle) owned.push_back(c);
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    Window& o = *find_window(*it);
    winsim::unlink_window(o);
    auto pos = std::find(s.begin(), s.end(), owner.handle);
    s.insert(pos, o.handle);
  }
  winsim::order_bands(owner.parent);
}

// Applies the insert-after of SetWindowPos. Lock held.
void reorder(Window& w, HWND after) {
  bool top_level = w.parent == winsim::kDesktopWindow;
  if (after == win::HWND_TOPMOST || after == win::HWND_NOTOPMOST) {
    if (top_level) {
      if (after == win::HWND_TOPMOST)
        w.exstyle |= win::WS_EX_TOPMOST;
      else
        w.exstyle &= ~win::WS_EX_TOPMOST;
    }
    winsim::place_top(w);
  } else if (after == win::HWND_BOTTOM) {
    w.exstyle &= ~win::WS_EX_TOPMOST;  // a topmost window sent to the bottom loses the band
    winsim::place_bottom(w);
  } else if (after == win::HWND_TOP) {
    winsim::place_top(w);
  } else {
    Window* sibling = find_window(winsim::from_hwnd(after));
    if (sibling && sibling->parent == w.parent) winsim::place_after(w, sibling->handle);
  }
}

}  // namespace

BOOL user32::set_window_pos(Handle h, HWND after, int x, int y, int cx, int cy, UINT flags, const RECT* moved_from) {
  WINDOWPOS pos{to_hwnd(h), after, x, y, cx, cy, flags};
  if (!(flags & win::SWP_NOSENDCHANGING))
    winsim::send_message(h, win::WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  constexpr UINT kFixed = win::SWP_NOACTIVATE | win::SWP_NOOWNERZORDER;  // edits to these are ignored
  UINT f = (pos.flags & ~kFixed) | (flags & kFixed);
  WINDOWPOS done;
  bool changed, raise = false;
  {
    Lock lock(state_mutex());
    Window* w = find_window(h);
    if (!w) return fail(win::ERROR_INVALID_WINDOW_HANDLE);
    RECT before = moved_from ? *moved_from : winsim::screen_rect(*w);
    std::vector<Handle> order_before = find_window(w->parent)->children;
    DWORD exstyle_before = w->exstyle;
    bool was_visible = w->style & win::WS_VISIBLE;
    int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    if (!(f & win::SWP_NOMOVE)) {
      w->rect = {pos.x, pos.y, pos.x + width, pos.y + height};
    }
    if (!(f & win::SWP_NOSIZE)) {
      w->rect.right = w->rect.left + (pos.cx < 0 ? 0 : pos.cx);
      w->rect.bottom = w->rect.top + (pos.cy < 0 ? 0 : pos.cy);
    }
    if (!(w->style & (win::WS_MINIMIZE | win::WS_MAXIMIZE))) w->normal_rect = w->rect;
    bool top_level = w->parent == winsim::kDesktopWindow;
    // A window that did not already stand where it was asked to go changed its z-order, even
    // when its owned windows, raised above it again, leave the sibling list as it was.
    bool moved_itself = false;
    if (!(f & win::SWP_NOZORDER)) {
      reorder(*w, pos.hwndInsertAfter);
      moved_itself = find_window(w->parent)->children != order_before;
      if (top_level && !(f & win::SWP_NOOWNERZORDER)) raise_owned(*w);
    }
    // What did not change is reported as unchanged, and a request that changes nothing gets
    // no WM_WINDOWPOSCHANGED.
    RECT after_rect = winsim::screen_rect(*w);
    if (after_rect.left == before.left && after_rect.top == before.top) f |= win::SWP_NOMOVE;
    if (after_rect.right - after_rect.left == before.right - before.left &&
        after_rect.bottom - after_rect.top == before.bottom - before.top)
      f |= win::SWP_NOSIZE;
    if (!moved_itself && find_window(w->parent)->children == order_before && w->exstyle == exstyle_before)
      f |= win::SWP_NOZORDER;
    if (was_visible) f &= ~win::SWP_SHOWWINDOW;
    if (!was_visible) f &= ~win::SWP_HIDEWINDOW;
    if (!was_visible && !(f & win::SWP_SHOWWINDOW)) f |= win::SWP_NOREDRAW;  // nothing to redraw
    if (f & win::SWP_SHOWWINDOW) w->style |= win::WS_VISIBLE;
    if (f & win::SWP_HIDEWINDOW) {
      w->style &= ~win::WS_VISIBLE;
      if (desktop().active == h) desktop().active = 0;
    }
    // Any window without WS_CHILD can be activated, a popup placed under another window too.
    // Activation brings it to the top of its band through a z-order change of its own, which
    // the window procedure sees (and may refuse) in WM_WINDOWPOSCHANGING.
    bool activatable = !(w->style & win::WS_CHILD) && w->parent != winsim::kMessageRoot;
    if (!(f & win::SWP_NOACTIVATE) && activatable && (w->style & win::WS_VISIBLE) && desktop().active != h) {
      desktop().active = h;
      const auto& siblings = find_window(w->parent)->children;
      auto first_of_band = std::find_if(siblings.begin(), siblings.end(), [&](Handle s) {
        return (find_window(s)->exstyle & win::WS_EX_TOPMOST) == (w->exstyle & win::WS_EX_TOPMOST);
      });
      raise = first_of_band == siblings.end() || *first_of_band != h;
    }
    constexpr UINT kUnchanged = win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOZORDER;
    changed = (f & kUnchanged) != kUnchanged || (f & (win::SWP_FRAMECHANGED | win::SWP_SHOWWINDOW | win::SWP_HIDEWINDOW));
    done = {to_hwnd(h), pos.hwndInsertAfter, w->rect.left, w->rect.top, w->rect.right - w->rect.left,
            w->rect.bottom - w->rect.top, f};
  }
  if (changed) winsim::send_message(h, win::WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
  if (raise)
    set_window_pos(h, win::HWND_TOP, 0, 0, 0, 0,
                   win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE | (flags & win::SWP_NOOWNERZORDER));
  return 1;
}

// Child or not is the WS_CHILD style's to say, whatever the parent: a popup window placed under
// another window is still shown, raised and minimised as a top-level one.
BOOL user32::show_window(Handle h, int cmd) {
  bool was_visible, visible, child, minimize = false, restore = false, maximize = false;
  UINT flags = win::SWP_NOMOVE | win::SWP_NOSIZE;
  RECT target{};
  {
    Lock lock(state_mutex());
    Window* w = find_window(h);
    if (!w) return fail(win::ERROR_INVALID_WINDOW_HANDLE);
    was_visible = w->style & win::WS_VISIBLE;
    child = w->style & win::WS_CHILD;
    bool minimized = w->style & win::WS_MINIMIZE, maximized = w->style & win::WS_MAXIMIZE;
    visible = cmd != win::SW_HIDE;
    constexpr UINT kStateChange = win::SWP_FRAMECHANGED | win::SWP_NOCOPYBITS;
    switch (cmd) {
      case win::SW_SHOWMINIMIZED: case win::SW_MINIMIZE: case win::SW_SHOWMINNOACTIVE:
      case win::SW_FORCEMINIMIZE:
        minimize = !minimized;
        flags |= win::SWP_NOACTIVATE | win::SWP_NOZORDER | win::SWP_SHOWWINDOW | kStateChange;
        break;
      case win::SW_MAXIMIZE:
        maximize = !maximized;
        break;
      case win::SW_SHOWNORMAL: case win::SW_RESTORE: case win::SW_SHOWDEFAULT:
        restore = minimized || maximized;
        if (restore) flags |= kStateChange;
        break;
      case win::SW_SHOWNOACTIVATE:
        restore = minimized || maximized;
        flags |= win::SWP_NOACTIVATE | win::SWP_NOZORDER | (restore ? kStateChange : 0);
        break;
      case win::SW_SHOWNA:
        flags |= win::SWP_NOACTIVATE | win::SWP_SHOWWINDOW;
        break;
      case win::SW_HIDE:
        // Hiding a window that is not the active one leaves activation and z-order alone.
        if (desktop().active != h) flags |= win::SWP_NOACTIVATE | win::SWP_NOZORDER;
        break;
      default:
        break;
    }
    if (child) flags |= win::SWP_NOACTIVATE | win::SWP_NOZORDER;
    // SW_SHOWNA goes through even for a visible window: it raises it, without activating.
    if (visible == was_visible && !minimize && !restore && !maximize && cmd != win::SW_SHOWNA)
      return BOOL(was_visible);
    if (minimize) {
      w->normal_rect = w->rect;
      w->style = (w->style | win::WS_MINIMIZE) & ~win::WS_MAXIMIZE;
      if (desktop().active == h) desktop().active = 0;
      if (!child) {
        target = {kIconicX, kIconicY, kIconicX + kIconicW, kIconicY + kIconicH};
        flags &= ~(win::SWP_NOMOVE | win::SWP_NOSIZE);
      }
    } else if (restore || maximize) {
      w->style &= ~(win::WS_MINIMIZE | win::WS_MAXIMIZE);
      target = w->normal_rect;
      if (maximize) {
        w->style |= win::WS_MAXIMIZE;
        target = find_window(w->parent)->rect;  // maximised to the parent (screen) area
        target = {0, 0, target.right - target.left, target.bottom - target.top};
      }
      flags &= ~(win::SWP_NOMOVE | win::SWP_NOSIZE);
    }
    if (visible != was_visible) flags |= visible ? win::SWP_SHOWWINDOW : win::SWP_HIDEWINDOW;
  }
  if (visible != was_visible || cmd == win::SW_SHOWNA) winsim::send_message(h, win::WM_SHOWWINDOW, visible, 0);
  set_window_pos(h, win::HWND_TOP, target.left, target.top, target.right - target.left, target.bottom - target.top,
                 flags);
  return BOOL(was_visible);
}

WINSIM_EXPORT BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) noexcept {
  return guarded<BOOL>(0, [&] {
    enter("SetWindowPos", h, after, x, y, cx, cy, flags);
    Handle target;
    {
      Lock lock(state_mutex());
      Window* w = window_arg(h);
      if (!w) return BOOL{0};
      if (winsim::is_root(w->handle)) return fail(win::ERROR_ACCESS_DENIED);
      bool special = after == win::HWND_TOP || after == win::HWND_BOTTOM || after == win::HWND_TOPMOST ||
                     after == win::HWND_NOTOPMOST;
      if (!(flags & win::SWP_NOZORDER) && !special && !window_arg(after)) return BOOL{0};
      target = w->handle;
    }
    // Every window procedure runs on the calling thread, so an asynchronous request is carried
    // out at once, like a synchronous one.
    return set_window_pos(target, after, x, y, cx, cy, flags);
  });
}

WINSIM_EXPORT BOOL GetWindowRect(HWND h, RECT* r) noexcept {
  return guarded<BOOL>(0, [&] {
    enter("GetWindowRect", h, r);
    Lock lock(state_mutex());
    Window* w = window_arg(h);
    if (!w) return BOOL{0};
    if (!r) return fail(win::ERROR_INVALID_PARAMETER);
    *r = winsim::screen_rect(*w);
    return BOOL{1};
  });
}

WINSIM_EXPORT BOOL ShowWindow(HWND h, int cmd) noexcept {
  return guarded<BOOL>(0, [&] {
    enter("ShowWindow", h, cmd);
    Handle target;
    {
      Lock lock(state_mutex());
      Window* w = window_arg(h);
      if (!w) return BOOL{0};
      target = w->handle;
    }
    return show_window(target, cmd);
  });
}

WINSIM_EXPORT BOOL ShowWindowAsync(HWND h, int cmd) noexcept {
  return guarded<BOOL>(0, [&] {
    enter("ShowWindowAsync", h, cmd);
    Handle target;
    {
      Lock lock(state_mutex());
      Window* w = window_arg(h);
      if (!w) return BOOL{0};
      target = w->handle;
    }
    // Carried out at once on the calling thread (see SetWindowPos); the result says the
    // request started, not the previous visibility.
    show_window(target, cmd);
    return BOOL{1};
  });
}

WINSIM_EXPORT BOOL ScreenToClient(HWND h, POINT* pt) noexcept {
  return guarded<BOOL>(0, [&] {
    enter("ScreenToClient", h, pt);
    Lock lock(state_mutex());
    Window* w = window_arg(h);
    if (!w) return BOOL{0};
    if (!pt) return fail(win::ERROR_INVALID_PARAMETER);
    POINT o = winsim::client_origin(*w);
    pt->x -= o.x;
    pt->y -= o.y;
    return BOOL{1};
  });
}

WINSIM_EXPORT BOOL GetCursorPos(POINT* pt) noexcept {
  return guarded<BOOL>(0, [&] {
    enter("GetCursorPos", pt);
    Lock lock(state_mutex());
    if (!desktop().input_desktop) return fail(win::ERROR_ACCESS_DENIED);
    if (!pt) return fail(win::ERROR_INVALID_PARAMETER);
    *pt = desktop().cursor;
    return BOOL{1};
  });
}

WINSIM_EXPORT int SetWindowRgn(HWND h, HRGN rgn, BOOL redraw) noexcept {
  return guarded<int>(0, [&] {
    enter("SetWindowRgn", h, rgn, redraw);
    Handle target;
    {
      Lock lock(state_mutex());
      Window* w = window_arg(h);
      if (!w) return 0;
      auto& regions = desktop().regions;
      Handle r = static_cast<Handle>(reinterpret_cast<uintptr_t>(rgn));
      if (rgn) {
        auto it = regions.find(r);
        if (it == regions.end()) return fail<int>(win::ERROR_INVALID_HANDLE);
        if (it->second.owner_window) return fail<int>(win::ERROR_INVALID_PARAMETER);
        it->second.owner_window = w->handle;
      }
      if (w->region && w->region != r) regions.erase(w->region);  // the system frees what it owned
      w->region = r;
      target = w->handle;
    }
    UINT flags = win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE |
                 win::SWP_FRAMECHANGED | (redraw ? 0 : win::SWP_NOREDRAW);
    set_window_pos(target, win::HWND_TOP, 0, 0, 0, 0, flags);
    return 1;
  });
}

WINSIM_EXPORT UINT GetDpiForWindow(HWND h) noexcept {
  return guarded<UINT>(0, [&] {
    enter("GetDpiForWindow", h);
    Lock lock(state_mutex());
    Window* w = window_arg(h);
    return w ? w->dpi : UINT{0};
  });
}
