// What user32's areas share: the entry step of every export and the placement paths that
// several exports go through.
#pragma once

#include "winsim/desktop.h"

namespace user32 {

using winsim::Handle;
using winsim::Lock;

// Logs the call and gives the calling thread its message queue, as a first USER call does.
template <class... A>
void enter(const char* name, const A&... args) {
  winsim::log_call(name, args...);
  Lock lock(winsim::state_mutex());
  winsim::note_thread(winsim::current_thread_id());
}

template <class R = BOOL>
R fail(DWORD error) {
  winsim::set_last_error(error);
  return R{};
}

// The window for an HWND argument, or nullptr with last error 1400. Lock held.
winsim::Window* window_arg(HWND h);

// SetWindowPos after argument checks: WM_WINDOWPOSCHANGING, the change, WM_WINDOWPOSCHANGED
// (only when something changed). `moved_from`: the screen rectangle to judge a move against,
// when the caller already changed the window's parent. Expects the lock released.
BOOL set_window_pos(Handle h, HWND after, int x, int y, int cx, int cy, UINT flags, const RECT* moved_from = nullptr);
// ShowWindow's behaviour; returns the previous visibility. Expects the lock released.
BOOL show_window(Handle h, int cmd);

}  // namespace user32
