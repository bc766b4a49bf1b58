// The desktop model: window tree, z-order bands, regions, class atoms and the threads that
// have a message queue.
#include "winsim/desktop.h"

#include <algorithm>
#include <atomic>
#include <sys/syscall.h>
#include <unistd.h>

#include "state.h"

namespace winsim {
namespace {

Desktop* g_desktop = nullptr;
// The two handle counters are not put back by a reset, so a handle kept from before it does not
// come to mean a new window or region.
Handle g_next_window = 0x00020000;
Handle g_next_region = 0x04010000;
DefaultProc g_default_proc = nullptr;
WNDPROC g_default_window_procedure = nullptr;

Window make_root(Handle h, const wchar_t* cls) {
  Window w;
  w.handle = h;
  w.cls = cls;
  w.style = win::WS_POPUP | win::WS_VISIBLE;
  w.rect = {0, 0, 1920, 1080};
  return w;
}

// Writes both roots afresh. The message root loses the visible bit that make_root sets.
void fill_roots(Desktop& d) {
  d.windows[kDesktopWindow] = make_root(kDesktopWindow, L"#32769");
  d.windows[kMessageRoot] = make_root(kMessageRoot, L"Message");
  d.windows[kMessageRoot].style = win::WS_POPUP;
}

// Throws if the parent is not in the table, so it must not be called for a root.
std::vector<Handle>& siblings_of(Window& w) { return desktop().windows.at(w.parent).children; }

}  // namespace

// Takes no lock itself, though it creates the desktop on first use; callers hold the state mutex.
Desktop& desktop() {
  if (!g_desktop) {
    g_desktop = new Desktop;  // never destroyed: exports may run during process exit
    fill_roots(*g_desktop);
  }
  return *g_desktop;
}

void reset_desktop() {
  Lock lock(state_mutex());
  Desktop& d = desktop();
  // Queues hold condition variables that waiting threads may still use; empty them in place.
  for (auto& [tid, q] : d.queues) {
    q.posted.clear();
    q.hook_calls.clear();
    q.timers.clear();
  }
  d.windows.clear();
  d.regions.clear();
  d.class_atoms.clear();
  d.cursor = {0, 0};
  d.input_desktop = true;
  d.active = 0;
  d.threads_with_queue.clear();
  d.attached_input.clear();
  d.hooks.clear();
  d.hook_chain.clear();
  d.hook_timeout_ms = 1000;
  d.drops.clear();
  d.known_folders.clear();
  // Has to follow the clearing of the windows, since the rest of the model expects both roots to
  // exist.
  fill_roots(d);
}

// The pointer leads into the table and is good until that window is destroyed or the desktop
// reset, so keep the state mutex while using it.
Window* find_window(Handle h) {
  auto& ws = desktop().windows;
  auto it = ws.find(h);
  return it == ws.end() ? nullptr : &it->second;
}

bool is_root(Handle h) { return h == kDesktopWindow || h == kMessageRoot; }

// Adds up the positions from the window to its root, treating the client area as starting at the
// window's corner. A child at (10, 5) in a top-level window at (100, 50) gives (110, 55).
POINT client_origin(const Window& w) {
  POINT p{0, 0};
  for (const Window* cur = &w; cur && !is_root(cur->handle); cur = find_window(cur->parent)) {
    p.x += cur->rect.left;
    p.y += cur->rect.top;
  }
  return p;
}

RECT screen_rect(const Window& w) {
  if (is_root(w.handle)) return w.rect;
  const Window* parent = find_window(w.parent);
  // Starts from the parent's origin, because the window's own offset is already in its rectangle.
  POINT o = parent ? client_origin(*parent) : POINT{0, 0};
  return {w.rect.left + o.x, w.rect.top + o.y, w.rect.right + o.x, w.rect.bottom + o.y};
}

// A window does not count as its own ancestor. The walk ends at a root, whose parent is 0.
bool is_ancestor(Handle ancestor, Handle h) {
  for (Window* w = find_window(h); w && w->parent; w = find_window(w->parent))
    if (w->parent == ancestor) return true;
  return false;
}

void unlink_window(Window& w) {
  auto& s = siblings_of(w);
  s.erase(std::remove(s.begin(), s.end(), w.handle), s.end());
}

void order_bands(Handle parent) {
  if (parent != kDesktopWindow) return;
  auto& s = desktop().windows.at(parent).children;
  // Moves topmost windows to the front and keeps the order within both groups: A, B (topmost), C
  // becomes B, A, C. Handles are looked up unchecked, so a window must leave this list before it
  // leaves the table.
  std::stable_partition(s.begin(), s.end(), [](Handle h) {
    return (find_window(h)->exstyle & win::WS_EX_TOPMOST) != 0;
  });
}

// Goes to the very front first; order_bands then puts a window that isn't topmost behind those
// that are.
void place_top(Window& w) {
  unlink_window(w);
  auto& s = siblings_of(w);
  s.insert(s.begin(), w.handle);
  order_bands(w.parent);
}

void place_bottom(Window& w) {
  unlink_window(w);
  siblings_of(w).push_back(w.handle);
  order_bands(w.parent);
}

void place_after(Window& w, Handle sibling) {
  // Unlinking first would lose the very position it is to be placed after.
  if (sibling == w.handle) return;
  unlink_window(w);
  auto& s = siblings_of(w);
  auto it = std::find(s.begin(), s.end(), sibling);
  // A sibling that is not found puts the window at the front.
  s.insert(it == s.end() ? s.begin() : it + 1, w.handle);
  order_bands(w.parent);
}

Handle create_window(Window w, Handle parent) {
  Desktop& d = desktop();
  if (!find_window(parent)) return 0;
  w.handle = g_next_window;
  g_next_window += 4;
  w.parent = parent;
  w.normal_rect = w.rect;
  // Saved because w is moved from below.
  Handle h = w.handle;
  note_thread(w.thread_id);
  class_atom(w.cls);
  // Must come before the placing, which looks the new handle up in the table.
  d.windows[h] = std::move(w);
  // As CreateWindowEx places them: a top-level window on top, a child below its siblings.
  if (is_root(parent))
    place_top(d.windows[h]);
  else
    place_bottom(d.windows[h]);
  return h;
}

void destroy_window(Handle h) {
  Desktop& d = desktop();
  Window* w = find_window(h);
  if (!w || is_root(h)) return;
  // A copy, as destroying a child removes it from the original list.
  std::vector<Handle> doomed = w->children;
  for (auto& [other, ow] : d.windows)
    if (ow.owner == h) doomed.push_back(other);
  // A window can be listed twice, as a child and as owned, or be gone already through another; the
  // second call finds nothing and returns.
  for (Handle c : doomed) destroy_window(c);
  w = find_window(h);
  unlink_window(*w);
  if (w->region) d.regions.erase(w->region);
  if (d.active == h) d.active = 0;
  d.windows.erase(h);
}

// Lowers Latin, Greek and Cyrillic capitals by fixed offsets: 0x41 becomes 0x61, 0x401 becomes
// 0x451, 0x100 becomes 0x101. The multiplication sign 0xD7 is left alone, and null gives an empty
// string.
std::wstring fold_case(const wchar_t* text) {
  std::wstring out;
  for (; text && *text; ++text) {
    wchar_t c = *text;
    if ((c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB) ||
        (c >= 0x410 && c <= 0x42F))
      c += 0x20;
    else if (c >= 0x400 && c <= 0x40F)
      c += 0x50;
    else if (c >= 0x100 && c <= 0x17F && c % 2 == 0 && c != 0x130 && c != 0x138)
      c += 1;
    out += c;
  }
  return out;
}

ATOM class_atom(const std::wstring& cls) {
  auto& atoms = desktop().class_atoms;
  std::wstring key = fold_case(cls.c_str());
  auto it = atoms.find(key);
  if (it != atoms.end()) return it->second;
  // Numbered by the count of known classes, so the first gets 0xC000 and the third 0xC002. This
  // relies on classes not being removed one at a time.
  ATOM atom = static_cast<ATOM>(0xC000 + atoms.size());
  atoms[key] = atom;
  return atom;
}

Handle new_region(const Region& r) {
  Handle h = g_next_region;
  g_next_region += 4;
  desktop().regions[h] = r;
  return h;
}

void note_thread(DWORD tid) {
  desktop().threads_with_queue.insert(tid);
  // Indexing is enough to create the queue; an existing one is left untouched.
  desktop().queues[tid];
}

// Draws on the same counter as windows, so a drop handle can't equal a window's.
Handle new_handle() {
  Handle h = g_next_window;
  g_next_window += 4;
  return h;
}

DWORD current_thread_id() { return static_cast<DWORD>(syscall(SYS_gettid)); }
DWORD current_process_id() { return static_cast<DWORD>(getpid()); }

void set_default_proc(DefaultProc behaviour, WNDPROC procedure) {
  g_default_proc = behaviour;
  g_default_window_procedure = procedure;
}

WNDPROC default_window_procedure() { return g_default_window_procedure; }

LRESULT send_message(Handle h, UINT msg, WPARAM wp, LPARAM lp) {
  WNDPROC proc;
  DefaultProc fallback;
  {
    Lock lock(state_mutex());
    Window* w = find_window(h);
    if (!w) return 0;
    // Both procedures are copied under the lock and called after it is released, so they can take
    // it themselves or destroy the window.
    proc = w->proc;
    fallback = g_default_proc;
  }
  // Runs on the calling thread. The default procedure is not called through its pointer but
  // through the registered behaviour; with none registered the result is 0.
  if (proc && proc != g_default_window_procedure) return proc(to_hwnd(h), msg, wp, lp);
  return fallback ? fallback(to_hwnd(h), msg, wp, lp) : 0;
}

}  // namespace winsim
