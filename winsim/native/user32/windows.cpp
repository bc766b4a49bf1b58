// user32: finding windows and walking the window tree.
#include <vector>

#include "user32.h"

using namespace user32;
using winsim::ClassName;
using winsim::desktop;
using winsim::find_window;
using winsim::guarded;
using winsim::kDesktopWindow;
using winsim::kMessageRoot;
using winsim::state_mutex;
using winsim::Text;
using winsim::to_hwnd;
using winsim::Window;

winsim::Window* user32::window_arg(HWND h) {
  // Only the low 32 bits name the window; a value beyond them is not one winsim handed out.
  auto v = reinterpret_cast<intptr_t>(h);
  Window* w = (v == static_cast<int32_t>(v)) ? find_window(winsim::from_hwnd(h)) : nullptr;
  if (!w) winsim::set_last_error(win::ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

namespace {

bool class_matches(const Window& w, LPCWSTR cls) {
  auto v = reinterpret_cast<uintptr_t>(cls);
  if (!cls) return true;
  if (v <= 0xFFFF) return winsim::class_atom(w.cls) == v;
  return winsim::fold_case(w.cls.c_str()) == winsim::fold_case(cls);
}

bool title_matches(const Window& w, LPCWSTR title) {
  return !title || winsim::fold_case(w.title.c_str()) == winsim::fold_case(title);
}

// The first of `list` after `after` (from the start when 0) that matches; lock held.
Handle first_match(const std::vector<Handle>& list, Handle after, LPCWSTR cls, LPCWSTR title) {
  auto it = list.begin();
  if (after) {
    while (it != list.end() && *it != after) ++it;
    if (it == list.end()) return 0;
    ++it;
  }
  for (; it != list.end(); ++it) {
    const Window& w = *find_window(*it);
    if (class_matches(w, cls) && title_matches(w, title)) return *it;
  }
  return 0;
}

void collect_descendants(const Window& w, std::vector<Handle>& out) {
  for (Handle c : w.children) {
    out.push_back(c);
    collect_descendants(*find_window(c), out);
  }
}

// Calls cb for each window of the snapshot still alive; false when cb stopped the run.
bool run_enumeration(const std::vector<Handle>& snapshot, WNDENUMPROC cb, LPARAM lp) {
  for (Handle h : snapshot) {
    {
      Lock lock(state_mutex());
      if (!find_window(h)) continue;
    }
    if (!cb(to_hwnd(h), lp)) return false;
  }
  return true;
}

// GetParent's rule: the parent of a WS_CHILD window, the owner of a WS_POPUP one. Lock held.
Handle style_parent(const Window& w) {
  if (w.style & win::WS_CHILD) return w.parent;
  if (w.style & win::WS_POPUP) return w.owner;
  return 0;
}

}  // namespace

WINSIM_EXPORT HWND GetDesktopWindow() noexcept {
  return guarded<HWND>(nullptr, [&] {
    enter("GetDesktopWindow");
    return to_hwnd(kDesktopWindow);
  });
}

WINSIM_EXPORT HWND FindWindowW(LPCWSTR cls, LPCWSTR title) noexcept {
  return guarded<HWND>(nullptr, [&] {
    enter("FindWindowW", ClassName{cls}, Text{title});
    Lock lock(state_mutex());
    return to_hwnd(first_match(find_window(kDesktopWindow)->children, 0, cls, title));
  });
}

WINSIM_EXPORT HWND FindWindowExW(HWND parent, HWND after, LPCWSTR cls, LPCWSTR title) noexcept {
  return guarded<HWND>(nullptr, [&] {
    enter("FindWindowExW", parent, after, ClassName{cls}, Text{title});
    Lock lock(state_mutex());
    Handle root = kDesktopWindow;
    if (parent == win::HWND_MESSAGE) {
      root = kMessageRoot;
    } else if (parent) {
      Window* p = window_arg(parent);
      if (!p) return HWND{};
      root = p->handle;
    }
    Handle from = 0;
    if (after) {
      Window* a = window_arg(after);
      if (!a) return HWND{};
      if (a->parent != root) return HWND{};
      from = a->handle;
    }
    Handle found = first_match(find_window(root)->children, from, cls, title);
    if (!found && !parent && !after)  // both NULL: message-only windows are searched too
      found = first_match(find_window(kMessageRoot)->children, 0, cls, title);
    return to_hwnd(found);
  });
}

WINSIM_EXPORT BOOL EnumWindows(WNDENUMPROC cb, LPARAM lp) noexcept {
  return guarded<BOOL>(0, [&] {
    enter("EnumWindows", cb, lp);
    if (!cb) return fail(win::ERROR_INVALID_PARAMETER);
    std::vector<Handle> snapshot;
    {
      Lock lock(state_mutex());
      snapshot = find_window(kDesktopWindow)->children;
    }
    return run_enumeration(snapshot, cb, lp) ? BOOL{1} : BOOL{0};
  });
}

WINSIM_EXPORT BOOL EnumChildWindows(HWND parent, WNDENUMPROC cb, LPARAM lp) noexcept {
  return guarded<BOOL>(0, [&] {
    enter("EnumChildWindows", parent, cb, lp);
    if (!cb) return fail(win::ERROR_INVALID_PARAMETER);
    std::vector<Handle> snapshot;
    {
      Lock lock(state_mutex());
      if (!parent) {
        snapshot = find_window(kDesktopWindow)->children;
      } else {
        Window* p = window_arg(parent);
        if (!p) return BOOL{0};
        collect_descendants(*p, snapshot);
      }
    }
    if (snapshot.empty()) return BOOL{0};
    return run_enumeration(snapshot, cb, lp) ? BOOL{1} : BOOL{0};
  });
}

WINSIM_EXPORT HWND GetWindow(HWND h, UINT cmd) noexcept {
  return guarded<HWND>(nullptr, [&] {
    enter("GetWindow", h, cmd);
    Lock lock(state_mutex());
    Window* w = window_arg(h);
    if (!w) return HWND{};
    if (cmd == win::GW_OWNER) return to_hwnd(w->owner);
    if (cmd == win::GW_CHILD) return to_hwnd(w->children.empty() ? 0 : w->children.front());
    if (cmd > win::GW_CHILD) {
      lock.unlock();
      if (cmd == 6) {
        winsim::record_unimplemented("GetWindow(GW_ENABLEDPOPUP)");
        return HWND{};
      }
      return fail<HWND>(1405);  // ERROR_INVALID_GW_COMMAND
    }
    Window* parent = find_window(w->parent);
    if (!parent) return HWND{};
    const auto& s = parent->children;
    size_t i = 0;
    while (s[i] != w->handle) ++i;
    switch (cmd) {
      case win::GW_HWNDFIRST: return to_hwnd(s.front());
      case win::GW_HWNDLAST: return to_hwnd(s.back());
      case win::GW_HWNDNEXT: return to_hwnd(i + 1 < s.size() ? s[i + 1] : 0);
      default: return to_hwnd(i > 0 ? s[i - 1] : 0);
    }
  });
}

WINSIM_EXPORT HWND GetParent(HWND h) noexcept {
  return guarded<HWND>(nullptr, [&] {
    enter("GetParent", h);
    Lock lock(state_mutex());
    Window* w = window_arg(h);
    return w ? to_hwnd(style_parent(*w)) : HWND{};
  });
}

WINSIM_EXPORT HWND GetAncestor(HWND h, UINT flags) noexcept {
  return guarded<HWND>(nullptr, [&] {
    enter("GetAncestor", h, flags);
    Lock lock(state_mutex());
    Window* w = window_arg(h);
    if (!w) return HWND{};
    if (flags == win::GA_PARENT) return to_hwnd(w->parent);
    if (flags != win::GA_ROOT && flags != win::GA_ROOTOWNER) return HWND{};
    if (winsim::is_root(w->handle)) return to_hwnd(w->handle);
    if (flags == win::GA_ROOT) {
      while (!winsim::is_root(w->parent)) w = find_window(w->parent);
      return to_hwnd(w->handle);
    }
    // The chain GetParent walks, parents and owners alike, up to a window GetParent answers
    // NULL for; so a WS_CHILD window under the desktop or the message root ends at that root,
    // and a popup placed under another window is its own root owner. Owner chains can be made
    // into a loop (GWLP_HWNDPARENT), so the walk stops once it has taken as many steps as there
    // are windows.
    for (size_t steps = desktop().windows.size(); steps; --steps) {
      Window* up = find_window(style_parent(*w));
      if (!up) break;
      w = up;
    }
    return to_hwnd(w->handle);
  });
}

WINSIM_EXPORT HWND SetParent(HWND child, HWND parent) noexcept {
  return guarded<HWND>(nullptr, [&] {
    enter("SetParent", child, parent);
    Handle h, previous, target = kDesktopWindow;
    bool was_visible;
    {
      Lock lock(state_mutex());
      Window* w = window_arg(child);
      if (!w) return HWND{};
      if (winsim::is_root(w->handle)) return fail<HWND>(win::ERROR_ACCESS_DENIED);
      if (parent == win::HWND_MESSAGE) {
        target = kMessageRoot;
      } else if (parent) {
        Window* p = window_arg(parent);
        if (!p) return HWND{};
        target = p->handle;
      }
      if (target == w->handle || winsim::is_ancestor(w->handle, target))
        return fail<HWND>(win::ERROR_INVALID_PARAMETER);
      h = w->handle;
      previous = w->parent;
      was_visible = w->style & win::WS_VISIBLE;
    }
    // A visible window is hidden, moved under its new parent (keeping its rectangle's numbers, so
    // it moves on screen), and shown again.
    if (was_visible) show_window(h, win::SW_HIDE);
    RECT on_screen;
    int x, y;
    {
      Lock lock(state_mutex());
      Window* w = find_window(h);
      // The hide ran the window's procedure, which may have destroyed it or the new parent.
      if (!w || !find_window(target) || winsim::is_ancestor(h, target)) return to_hwnd(previous);
      on_screen = winsim::screen_rect(*w);
      winsim::unlink_window(*w);
      w->parent = target;
      winsim::place_top(*w);
      x = w->rect.left;
      y = w->rect.top;
    }
    set_window_pos(h, win::HWND_TOP, x, y, 0, 0, win::SWP_NOSIZE, &on_screen);
    if (was_visible) show_window(h, win::SW_SHOW);
    return to_hwnd(previous);
  });
}

WINSIM_EXPORT BOOL IsWindow(HWND h) noexcept {
  return guarded<BOOL>(0, [&] {
    enter("IsWindow", h);
    Lock lock(state_mutex());
    auto v = reinterpret_cast<intptr_t>(h);
    return BOOL(v == static_cast<int32_t>(v) && find_window(winsim::from_hwnd(h)) != nullptr);
  });
}

WINSIM_EXPORT BOOL IsWindowVisible(HWND h) noexcept {
  return guarded<BOOL>(0, [&] {
    enter("IsWindowVisible", h);
    Lock lock(state_mutex());
    Window* w = window_arg(h);
    if (!w) return BOOL{0};
    for (; w && !winsim::is_root(w->handle); w = find_window(w->parent))
      if (!(w->style & win::WS_VISIBLE)) return BOOL{0};
    return BOOL{1};
  });
}

WINSIM_EXPORT BOOL IsIconic(HWND h) noexcept {
  return guarded<BOOL>(0, [&] {
    enter("IsIconic", h);
    Lock lock(state_mutex());
    Window* w = window_arg(h);
    return BOOL(w && (w->style & win::WS_MINIMIZE));
  });
}

WINSIM_EXPORT DWORD GetWindowThreadProcessId(HWND h, LPDWORD pid) noexcept {
  return guarded<DWORD>(0, [&] {
    enter("GetWindowThreadProcessId", h, pid);
    Lock lock(state_mutex());
    Window* w = window_arg(h);
    if (!w) return DWORD{0};
    if (pid) *pid = w->process_id;
    return w->thread_id;
  });
}

namespace {

bool region_contains(const winsim::Region& r, int x, int y) {
  if (x < r.x1 || x >= r.x2 || y < r.y1 || y >= r.y2) return false;
  // Outside the straight edges, a point must lie inside the corner's quarter ellipse.
  double a = r.ellipse_w / 2.0, b = r.ellipse_h / 2.0;
  if (a <= 0 || b <= 0) return true;
  double px = x + 0.5, py = y + 0.5;
  double cx = px < r.x1 + a ? r.x1 + a : px > r.x2 - a ? r.x2 - a : px;
  double cy = py < r.y1 + b ? r.y1 + b : py > r.y2 - b ? r.y2 - b : py;
  double dx = (px - cx) / a, dy = (py - cy) / b;
  return dx * dx + dy * dy <= 1.0;
}

enum class Hit { miss, disabled, hit };

Hit hit_test(Handle h, POINT pt) {
  Window* w = find_window(h);
  if (!w || !(w->style & win::WS_VISIBLE)) return Hit::miss;
  constexpr DWORD clear = win::WS_EX_LAYERED | win::WS_EX_TRANSPARENT;
  if ((w->exstyle & clear) == clear) return Hit::miss;
  RECT r = winsim::screen_rect(*w);
  if (pt.x < r.left || pt.x >= r.right || pt.y < r.top || pt.y >= r.bottom) return Hit::miss;
  if (w->region) {
    auto it = desktop().regions.find(w->region);
    if (it != desktop().regions.end() && !region_contains(it->second, pt.x - r.left, pt.y - r.top))
      return Hit::miss;
  }
  return (w->style & win::WS_DISABLED) ? Hit::disabled : Hit::hit;
}

// The windows under the point, deepest first: each child's subtree before the child, a child
// before its parent, siblings in z-order, the top-level windows last to first down the z-order.
// A disabled child ends its siblings' turn (its parent then stands for it); a disabled top-level
// window is skipped. Lock held.
void windows_under(Handle level, POINT pt, std::vector<Handle>& out) {
  for (Handle c : find_window(level)->children) {
    Hit hit = hit_test(c, pt);
    if (hit == Hit::miss) continue;
    if (hit == Hit::disabled) {
      if (winsim::is_root(level)) continue;
      return;
    }
    windows_under(c, pt, out);
    out.push_back(c);
  }
}

}  // namespace

// The deepest visible, enabled window under the point. Only the windows under it get
// WM_NCHITTEST, deepest first, until one does not answer HTTRANSPARENT.
WINSIM_EXPORT HWND WindowFromPoint(POINT pt) noexcept {
  return guarded<HWND>(nullptr, [&] {
    enter("WindowFromPoint", pt);
    std::vector<Handle> candidates;
    {
      Lock lock(state_mutex());
      windows_under(kDesktopWindow, pt, candidates);
    }
    LPARAM where = win::make_lparam(pt.x, pt.y);
    for (Handle c : candidates) {
      {
        Lock lock(state_mutex());
        if (!find_window(c)) continue;  // destroyed by an earlier answer
      }
      if (winsim::send_message(c, win::WM_NCHITTEST, 0, where) != win::HTTRANSPARENT) return to_hwnd(c);
    }
    return HWND{};
  });
}
