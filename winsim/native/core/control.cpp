// The control API entries over the desktop model (and the reset that spans the core's parts).
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "winsim/control.h"
#include "winsim/desktop.h"
#include "state.h"

using namespace winsim;

namespace {

std::string text_literal(const std::wstring& s) {
  std::string out;
  append_text_literal(out, s.data(), s.size());
  return out;
}

// Written in the order left, top, right, bottom; a root window gives "(0, 0, 1920, 1080)".
std::string rect_literal(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

// Reads the shared region table, so the caller holds the state mutex. A handle that is not in the
// table gives "None".
std::string region_literal(Handle h) {
  const auto& regions = desktop().regions;
  auto it = regions.find(h);
  if (it == regions.end()) return "None";
  const Region& r = it->second;
  return "{'handle': " + std::to_string(h) + ", 'kind': 'roundrect', 'rect': " +
         rect_literal({r.x1, r.y1, r.x2, r.y2}) + ", 'ellipse': (" + std::to_string(r.ellipse_w) + ", " +
         std::to_string(r.ellipse_h) + "), 'owner': " + std::to_string(r.owner_window) + "}";
}

// A parent as the control API takes it: 0 is the desktop, 0xFFFFFFFD (HWND_MESSAGE) the root
// of the message-only windows.
uint32_t parent_window(uint32_t parent) {
  if (parent == 0) return kDesktopWindow;
  if (parent == 0xFFFFFFFDu) return kMessageRoot;
  return parent;
}

}  // namespace

void winsim_reset(void) {
  // No lock is taken around the three steps. The COM reset destroys its objects after giving up
  // the lock, because their destructors may take it, and a lock held here would defeat that.
  guarded<void>([&] {
    reset_state();
    reset_desktop();
    run_registered_resets();
  });
}

uint32_t winsim_desktop_window(void) {
  return guarded<uint32_t>(0, [&]() -> uint32_t {
    return kDesktopWindow;
  });
}

uint32_t winsim_create_window(const wchar_t* cls, const wchar_t* title, uint32_t parent, uint32_t owner,
                              uint32_t thread_id, uint32_t process_id, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, uint32_t style, uint32_t exstyle, void* proc) {
  return guarded<uint32_t>(0, [&]() -> uint32_t {
    Lock lock(state_mutex());
    Window w;
    w.cls = cls ? cls : L"";
    w.title = title ? title : L"";
    // Owner 0 means no owner. Any other value must be an existing window, or nothing is created;
    // an unknown parent is refused later, in create_window.
    if (owner && !find_window(owner)) return 0;
    w.owner = owner;
    w.thread_id = thread_id;
    w.process_id = process_id;
    w.rect = {left, top, right, bottom};
    w.style = style;
    w.exstyle = exstyle;
    // Every window has a procedure: without one of its own, its class's, DefWindowProcW.
    w.proc = proc ? reinterpret_cast<WNDPROC>(proc) : default_window_procedure();
    // Turns 0 into the desktop, which makes the new window top-level. The owner is not translated
    // in this way.
    parent = parent_window(parent);
    return create_window(std::move(w), parent);
  });
}

int winsim_destroy_window(uint32_t h) {
  return guarded<int>(0, [&]() -> int {
    Lock lock(state_mutex());
    // The two roots can't be destroyed. For any other window its children and the windows it owns
    // go with it.
    if (!find_window(h) || is_root(h)) return 0;
    destroy_window(h);
    return 1;
  });
}

size_t winsim_describe_window(uint32_t h, char* buf, size_t cap) {
  return guarded<size_t>(0, [&]() -> size_t {
    Lock lock(state_mutex());
    const Window* w = find_window(h);
    if (!w) return copy_out("None", buf, cap);
    std::string s = "{'handle': " + std::to_string(h);
    s += ", 'cls': " + text_literal(w->cls);
    s += ", 'title': " + text_literal(w->title);
    s += ", 'parent': " + std::to_string(w->parent);
    s += ", 'owner': " + std::to_string(w->owner);
    s += ", 'thread_id': " + std::to_string(w->thread_id);
    s += ", 'process_id': " + std::to_string(w->process_id);
    // The stored rectangle is relative to the parent, the reported one is on the screen: left 10
    // inside a top-level window at 100 is reported as 110.
    s += ", 'rect': " + rect_literal(screen_rect(*w));
    s += ", 'style': " + std::to_string(w->style);
    s += ", 'exstyle': " + std::to_string(w->exstyle);
    // Reads the window's own style bit, so a visible child of a hidden parent still reports True.
    s += ", 'visible': " + std::string(w->style & win::WS_VISIBLE ? "True" : "False");
    s += ", 'minimized': " + std::string(w->style & win::WS_MINIMIZE ? "True" : "False");
    s += ", 'proc': " + (w->proc ? std::to_string(reinterpret_cast<uintptr_t>(w->proc)) : std::string("None"));
    s += ", 'region': " + (w->region ? region_literal(w->region) : std::string("None"));
    s += ", 'dpi': " + std::to_string(w->dpi);
    s += ", 'userdata': " + std::to_string(w->userdata);
    s += "}";
    return copy_out(s, buf, cap);
  });
}

size_t winsim_z_order(uint32_t parent, char* buf, size_t cap) {
  return guarded<size_t>(0, [&]() -> size_t {
    Lock lock(state_mutex());
    parent = parent_window(parent);
    const Window* w = find_window(parent);
    if (!w) return copy_out("None", buf, cap);
    std::string s = "[";
    // Children are kept from front to back, so the first handle listed is the topmost.
    for (Handle c : w->children) s += std::to_string(c) + ", ";
    return copy_out(s + "]", buf, cap);
  });
}

size_t winsim_describe_region(uint32_t h, char* buf, size_t cap) {
  return guarded<size_t>(0, [&]() -> size_t {
    Lock lock(state_mutex());
    return copy_out(region_literal(h), buf, cap);
  });
}

size_t winsim_regions(char* buf, size_t cap) {
  return guarded<size_t>(0, [&]() -> size_t {
    Lock lock(state_mutex());
    std::string s = "[";
    for (const auto& [h, r] : desktop().regions) s += std::to_string(h) + ", ";
    return copy_out(s + "]", buf, cap);
  });
}

// Moves the cursor directly, without running the mouse hooks as winsim_inject_mouse does.
void winsim_set_cursor_pos(int32_t x, int32_t y) {
  guarded<void>([&] {
    Lock lock(state_mutex());
    desktop().cursor = {x, y};
  });
}

void winsim_set_input_desktop(int is_input) {
  guarded<void>([&] {
    Lock lock(state_mutex());
    desktop().input_desktop = is_input != 0;
  });
}

// Changes the stored value alone: no message is sent and the rectangle keeps its size. An unknown
// window gives 0.
int winsim_set_window_dpi(uint32_t h, uint32_t dpi) {
  return guarded<int>(0, [&]() -> int {
    Lock lock(state_mutex());
    Window* w = find_window(h);
    if (!w) return 0;
    w->dpi = dpi;
    return 1;
  });
}

// Asking for an unknown class registers it, so this call can use up the next atom.
uint32_t winsim_class_atom(const wchar_t* cls) {
  return guarded<uint32_t>(0, [&]() -> uint32_t {
    Lock lock(state_mutex());
    return class_atom(cls ? cls : L"");
  });
}

uint32_t winsim_active_window(void) {
  return guarded<uint32_t>(0, [&]() -> uint32_t {
    Lock lock(state_mutex());
    return desktop().active;
  });
}

int winsim_input_attached(uint32_t a, uint32_t b) {
  return guarded<int>(0, [&]() -> int {
    Lock lock(state_mutex());
    // A pair is looked up with the smaller thread id first, so (7, 3) and (3, 7) both search for
    // {3, 7}. Code that adds pairs must keep the same order.
    return desktop().attached_input.count({std::min(a, b), std::max(a, b)}) ? 1 : 0;
  });
}

void winsim_give_thread_queue(uint32_t tid) {
  guarded<void>([&] {
    Lock lock(state_mutex());
    note_thread(tid);
  });
}

// Runs the mouse hooks over one event and returns 1 when a hook swallowed it. The work has three
// steps: fill in the call under the lock, run the chain without it, then take the lock again to
// move the cursor.
int winsim_inject_mouse(uint32_t message, int32_t x, int32_t y, uint32_t mouse_data, uint32_t flags,
                        uint32_t time, uint64_t extra) {
  return guarded<int>(0, [&]() -> int {
    // Shared ownership keeps the call alive for as long as anyone who was given the pointer still
    // holds it.
    auto call = std::make_shared<HookCall>();
    {
      Lock lock(state_mutex());
      // Works on a copy of the chain, so hooks added or removed while it runs do not change this
      // event's list.
      call->chain = desktop().hook_chain;
      call->wparam = message;
      // A time of 0 takes the next tick; any other value is used as given and leaves the tick
      // counter alone.
      call->data = MSLLHOOKSTRUCT{{x, y}, mouse_data, flags, time ? time : ++desktop().tick, extra};
    }
    call->code = win::HC_ACTION;
    // The lock has been released by this point, so code run by the hooks can take it.
    bool swallowed = run_hook_chain(call) != 0;
    if (!swallowed && message == 0x0200) {  // WM_MOUSEMOVE that got through moves the cursor
      Lock lock(state_mutex());
      desktop().cursor = {x, y};
    }
    return swallowed ? 1 : 0;
  });
}

// Lasts until the next reset, which puts back 1000.
void winsim_set_hook_timeout(uint32_t ms) {
  guarded<void>([&] {
    Lock lock(state_mutex());
    desktop().hook_timeout_ms = ms;
  });
}

size_t winsim_hooks(char* buf, size_t cap) {
  return guarded<size_t>(0, [&]() -> size_t {
    Lock lock(state_mutex());
    std::string s = "[";
    for (Handle h : desktop().hook_chain)
      s += "(" + std::to_string(h) + ", " + std::to_string(desktop().hooks[h].thread_id) + "), ";
    return copy_out(s + "]", buf, cap);
  });
}

// Marks timers as due without waiting for their interval; thread 0 stands for all threads. Pending
// is a flag, not a count: firing one timer twice in a row returns 1 both times but leaves a single
// pending mark.
int winsim_fire_timers(uint32_t thread_id) {
  return guarded<int>(0, [&]() -> int {
    Lock lock(state_mutex());
    int fired = 0;
    for (auto& [tid, q] : desktop().queues) {
      if (thread_id && tid != thread_id) continue;
      for (auto& [id, timer] : q.timers) {
        timer.pending = true;
        ++fired;
      }
      // Wakes the waiting threads after the flags are set, so they find the timers pending when
      // they look. Queues without timers are left asleep.
      if (!q.timers.empty()) q.wake.notify_all();
    }
    return fired;
  });
}

size_t winsim_timers(uint32_t thread_id, char* buf, size_t cap) {
  return guarded<size_t>(0, [&]() -> size_t {
    Lock lock(state_mutex());
    std::string s = "[";
    auto& queues = desktop().queues;
    // Uses find because indexing would create a queue for an unknown thread. Thread 0 has no
    // special meaning here, unlike in winsim_fire_timers.
    auto it = queues.find(thread_id);
    if (it != queues.end())
      for (auto& [id, timer] : it->second.timers) s += "(" + std::to_string(id) + ", " + std::to_string(timer.ms) + ", " + (timer.pending ? "True" : "False") + "), ";
    return copy_out(s + "]", buf, cap);
  });
}

int winsim_post_thread_message(uint32_t thread_id, uint32_t message, uint64_t wparam, int64_t lparam) {
  return guarded<int>(0, [&]() -> int {
    Lock lock(state_mutex());
    // The window is null, which makes this a thread message. The tick advances even if the post is
    // then refused.
    MSG m{nullptr, message, static_cast<WPARAM>(wparam), static_cast<LPARAM>(lparam), ++desktop().tick,
          desktop().cursor, 0};
    return post_to_thread(thread_id, m) ? 1 : 0;
  });
}

// Plays a file drop: builds the block, files it under a new handle and posts WM_DROPFILES with
// that handle as wParam. Returns 0 for an unknown window or one that does not accept files.
uint32_t winsim_drop_files(uint32_t hwnd, const uint16_t* names_utf16, size_t units, int32_t x, int32_t y,
                           int nc) {
  return guarded<uint32_t>(0, [&]() -> uint32_t {
    Lock lock(state_mutex());
    Window* w = find_window(hwnd);
    if (!w || !(w->exstyle & win::WS_EX_ACCEPTFILES)) return 0;
    // units counts 16-bit units, and no terminator is added here, so the names must bring their
    // own. One name "a" with its two closing zeros is 3 units, or 6 bytes after the header.
    std::vector<uint8_t> block(sizeof(DROPFILES) + units * 2);
    // The first field is the offset of the names, which begin right after the header; the last one
    // marks them as wide characters.
    DROPFILES header{sizeof(DROPFILES), {x, y}, nc ? 1 : 0, 1};
    std::memcpy(block.data(), &header, sizeof header);
    std::memcpy(block.data() + sizeof header, names_utf16, units * 2);
    Handle drop = new_handle();
    desktop().drops[drop] = std::move(block);
    MSG m{to_hwnd(hwnd), win::WM_DROPFILES, drop, 0, ++desktop().tick, desktop().cursor, 0};
    if (!post_to_thread(w->thread_id, m)) {
      // The receiver would have learnt the handle from the message, so without a message the block
      // is taken back.
      desktop().drops.erase(drop);
      return 0;
    }
    return drop;
  });
}

size_t winsim_drops(char* buf, size_t cap) {
  return guarded<size_t>(0, [&]() -> size_t {
    Lock lock(state_mutex());
    std::string s = "[";
    for (const auto& [h, block] : desktop().drops) s += std::to_string(h) + ", ";
    return copy_out(s + "]", buf, cap);
  });
}

int winsim_set_known_folder(const uint8_t* id, const wchar_t* path, int32_t status) {
  return guarded<int>(0, [&]() -> int {
    // Status 0 means success and so needs a path; a failing status may come without one. The
    // identifier must point to as many bytes as a GuidBytes holds.
    if (!id || (status == 0 && !path)) return 0;
    GuidBytes key;
    std::copy(id, id + key.size(), key.begin());
    Lock lock(state_mutex());
    // Creates the entry or reuses the existing one, and all three fields are then overwritten, so
    // nothing of an earlier setting remains.
    KnownFolder& folder = desktop().known_folders[key];
    folder.has_path = path != nullptr;
    folder.path = path ? path : L"";
    folder.status = status;
    return 1;
  });
}

void winsim_forget_known_folder(const uint8_t* id) {
  guarded<void>([&] {
    if (!id) return;
    GuidBytes key;
    std::copy(id, id + key.size(), key.begin());
    Lock lock(state_mutex());
    // Forgetting a folder that was not set does nothing.
    desktop().known_folders.erase(key);
  });
}
