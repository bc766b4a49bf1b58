// The one in-process desktop model: the window tree with z-order, regions, cursor and thread
// input state. All of it is read and changed under winsim::state_mutex(); messages to window
// procedures go through send_message(), which must be called with the lock released.
#pragma once

#include <array>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "winsim/core.h"

namespace winsim {

using Handle = uint32_t;  // every handle winsim hands out fits in 32 bits

struct Region {
  int x1, y1, x2, y2;  // right and bottom exclusive
  int ellipse_w, ellipse_h;
  Handle owner_window = 0;  // 0: the caller owns it
};

struct Window {
  Handle handle = 0;
  std::wstring cls, title;
  Handle parent = 0;  // the desktop window (or message root) for top-level windows
  Handle owner = 0;
  DWORD thread_id = 0, process_id = 0;
  RECT rect{};  // relative to the parent's client origin; screen coordinates at top level
  RECT normal_rect{};  // where a minimised window goes back to
  DWORD style = 0, exstyle = 0;
  WNDPROC proc = nullptr;
  LONG_PTR userdata = 0, id = 0, hinstance = 0;
  Handle region = 0;
  UINT dpi = 96;
  std::vector<Handle> children;  // z-order, top first; topmost windows lead at top level
};

// One call of a low-level mouse hook, run by the hook's thread inside its GetMessageW.
struct HookCall {
  size_t chain_index = 0;  // which hook of the chain snapshot runs
  std::vector<Handle> chain;
  int code = 0;
  WPARAM wparam = 0;
  MSLLHOOKSTRUCT data{};
  LRESULT result = 0;
  bool done = false;
};

struct Hook {
  HOOKPROC proc = nullptr;
  DWORD thread_id = 0;
};

struct Timer {
  UINT ms = 0;
  TIMERPROC proc = nullptr;
  bool pending = false;  // at most one WM_TIMER waits per timer
};

struct Queue {
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<HookCall>> hook_calls;
  std::map<UINT_PTR, Timer> timers;
  std::condition_variable wake;
};

struct KnownFolder {
  bool has_path = false;
  std::wstring path;
  HRESULT status = 0;
};

using GuidBytes = std::array<uint8_t, 16>;

struct Desktop {
  std::map<Handle, Window> windows;
  std::map<Handle, Region> regions;
  std::map<std::wstring, ATOM> class_atoms;  // by folded name
  POINT cursor{0, 0};
  bool input_desktop = true;
  Handle active = 0;
  std::set<DWORD> threads_with_queue;
  std::set<std::pair<DWORD, DWORD>> attached_input;  // (smaller id, larger id)
  std::map<DWORD, Queue> queues;
  std::map<Handle, Hook> hooks;
  std::vector<Handle> hook_chain;  // WH_MOUSE_LL, newest first
  unsigned hook_timeout_ms = 1000;
  std::map<Handle, std::vector<uint8_t>> drops;  // HDROP -> DROPFILES block (UTF-16 names)
  std::map<GuidBytes, KnownFolder> known_folders;
  DWORD tick = 0;
};

constexpr Handle kDesktopWindow = 0x00010010;
constexpr Handle kMessageRoot = 0x00010014;

// All of these expect the state lock held.
WINSIM_CORE_API Desktop& desktop();
WINSIM_CORE_API Window* find_window(Handle h);
WINSIM_CORE_API bool is_root(Handle h);  // the desktop window or the message root
WINSIM_CORE_API RECT screen_rect(const Window& w);
WINSIM_CORE_API POINT client_origin(const Window& w);  // no non-client area: the window's corner
WINSIM_CORE_API bool is_ancestor(Handle ancestor, Handle h);
WINSIM_CORE_API void unlink_window(Window& w);
// Places w among its parent's children: at the top, at the bottom, or after a sibling; then
// keeps the topmost band of top-level windows first.
WINSIM_CORE_API void place_top(Window& w);
WINSIM_CORE_API void place_bottom(Window& w);
WINSIM_CORE_API void place_after(Window& w, Handle sibling);
WINSIM_CORE_API void order_bands(Handle parent);
WINSIM_CORE_API Handle create_window(Window w, Handle parent);
WINSIM_CORE_API void destroy_window(Handle h);
WINSIM_CORE_API ATOM class_atom(const std::wstring& cls);
WINSIM_CORE_API std::wstring fold_case(const wchar_t* text);
WINSIM_CORE_API Handle new_region(const Region& r);
WINSIM_CORE_API void note_thread(DWORD tid);
WINSIM_CORE_API DWORD current_thread_id();
WINSIM_CORE_API DWORD current_process_id();

// Posts to a thread's queue; false when the thread has none. Lock held.
WINSIM_CORE_API bool post_to_thread(DWORD tid, const MSG& msg);
WINSIM_CORE_API Handle new_handle();
// Runs the mouse-hook chain from chain_index on; returns the chain's answer. A hook of another
// thread runs in that thread's GetMessageW; one that does not answer in time is removed and the
// next one asked. Expects the lock released.
WINSIM_CORE_API LRESULT run_hook_chain(std::shared_ptr<HookCall> call);
// The hook call the calling thread is running, if any (for CallNextHookEx).
WINSIM_CORE_API std::shared_ptr<HookCall> current_hook_call();
// Runs one queued hook call on the calling thread. Expects the lock released.
WINSIM_CORE_API void run_hook_call_here(const std::shared_ptr<HookCall>& call);
WINSIM_CORE_API std::condition_variable& hook_done();

// Calls the window's procedure on the calling thread (the default procedure when it has
// none). Expects the lock released; returns 0 for a window that no longer exists.
WINSIM_CORE_API LRESULT send_message(Handle h, UINT msg, WPARAM wp, LPARAM lp);
// SetWindowLongPtrW's style path for GWL_STYLE or GWL_EXSTYLE: WM_STYLECHANGING (whose handler
// may edit the new style), the change, WM_STYLECHANGED; returns the previous style (0 when the
// window is gone). Expects the lock released.
WINSIM_CORE_API DWORD change_style(Handle h, int index, DWORD value);
// What DefWindowProcW does (`behaviour`), and the exported DefWindowProcW itself (`procedure`),
// which every window made without a procedure of its own gets, as the procedure of its class;
// installed by user32 when it loads. A message sent to such a window runs `behaviour` directly,
// so that the call log shows only the calls of the code under test.
using DefaultProc = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
WINSIM_CORE_API void set_default_proc(DefaultProc behaviour, WNDPROC procedure);
// The procedure of a window made without one: DefWindowProcW once user32 is loaded, else null.
WINSIM_CORE_API WNDPROC default_window_procedure();

inline HWND to_hwnd(Handle h) { return reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(h))); }
// Only the low 32 bits of an HWND carry meaning.
inline Handle from_hwnd(HWND h) { return static_cast<Handle>(reinterpret_cast<uintptr_t>(h)); }

}  // namespace winsim

namespace winsim {
inline LONG_PTR value_of_handle(Handle h) { return static_cast<LONG_PTR>(static_cast<int32_t>(h)); }
}  // namespace winsim
