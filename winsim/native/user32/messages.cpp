// user32: thread message queues, dispatch and thread timers.
#include "user32.h"

using namespace user32;
using winsim::desktop;
using winsim::guarded;
using winsim::state_mutex;

namespace {

// Keeps hook calls, posted messages and timers in one queue per thread, found by thread id in the
// shared desktop. PostThreadMessageW and SetTimer fill queues, GetMessageW drains the calling
// thread's own, and DispatchMessageW passes the result to a window procedure or timer callback.
// The state lock guards the queues but is not held by these functions while a hook, window
// procedure or timer callback runs.
constexpr UINT_PTR kFirstTimerId = 0x7FF0;
HWND const kThreadMessagesOnly = reinterpret_cast<HWND>(intptr_t{-1});

// Both bounds zero means no filtering; otherwise both ends are inclusive, so min 0x100 with max 0
// matches nothing.
bool in_range(UINT msg, UINT min, UINT max) { return (min == 0 && max == 0) || (msg >= min && msg <= max); }

bool wanted(const MSG& m, HWND filter, UINT min, UINT max) {
  if (filter == kThreadMessagesOnly && m.hwnd) return false;
  if (filter && filter != kThreadMessagesOnly && m.hwnd != filter) return false;
  return in_range(m.message, min, max);
}

}  // namespace

// Retrieval order: hook calls (delivered inside, never returned), posted messages, then a
// pending WM_TIMER; otherwise it waits.
WINSIM_EXPORT BOOL GetMessageW(MSG* msg, HWND filter, UINT min, UINT max) noexcept {
  return guarded<BOOL>(-1, [&] {
    enter("GetMessageW", msg, filter, min, max);
    DWORD me = winsim::current_thread_id();
    Lock lock(state_mutex());
    if (!msg) {
      winsim::set_last_error(win::ERROR_INVALID_PARAMETER);
      return BOOL{-1};
    }
    if (filter && filter != kThreadMessagesOnly && !window_arg(filter)) return BOOL{-1};
    winsim::Queue& q = desktop().queues[me];
    for (;;) {
      if (!q.hook_calls.empty()) {
        // Taken off the queue before the lock is dropped, so it cannot be picked up twice. The
        // queue may change while the hook runs, so the loop starts over afterwards.
        auto call = q.hook_calls.front();
        q.hook_calls.pop_front();
        lock.unlock();
        winsim::run_hook_call_here(call);
        lock.lock();
        continue;
      }
      for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!wanted(*it, filter, min, max)) continue;
        *msg = *it;
        q.posted.erase(it);
        // WM_QUIT is copied out and removed like any other message; only the result differs, 0
        // instead of 1.
        return BOOL(msg->message != win::WM_QUIT);
      }
      // These timers belong to the thread and have no window, so a filter for a real window must
      // skip them.
      if (!filter || filter == kThreadMessagesOnly) {
        for (auto& [id, timer] : q.timers) {
          if (!timer.pending || !in_range(win::WM_TIMER, min, max)) continue;
          // Cleared on delivery, so the timer yields no further WM_TIMER until it is marked
          // pending again. The callback travels in lParam, where DispatchMessageW looks for it.
          timer.pending = false;
          *msg = MSG{nullptr, win::WM_TIMER, id, reinterpret_cast<LPARAM>(timer.proc), ++desktop().tick,
                     desktop().cursor, 0};
          return BOOL{1};
        }
      }
      // Waiting releases the lock, and every wake-up rechecks the whole queue, so a spurious one
      // does no harm.
      q.wake.wait(lock);
    }
  });
}

WINSIM_EXPORT BOOL PostThreadMessageW(DWORD tid, UINT message, WPARAM wp, LPARAM lp) noexcept {
  return guarded<BOOL>(0, [&] {
    enter("PostThreadMessageW", tid, message, wp, lp);
    Lock lock(state_mutex());
    auto& d = desktop();
    // The count test comes first because indexing would create a queue for an unknown thread id.
    // With 10000 messages waiting, the next post fails.
    if (d.queues.count(tid) && d.queues[tid].posted.size() >= 10000) return fail(win::ERROR_NOT_ENOUGH_QUOTA);
    MSG m{nullptr, message, wp, lp, ++d.tick, d.cursor, 0};
    if (!winsim::post_to_thread(tid, m)) return fail(win::ERROR_INVALID_THREAD_ID);
    return BOOL{1};
  });
}

// Without a keyboard there is no character to post: key messages answer TRUE, others FALSE.
WINSIM_EXPORT BOOL TranslateMessage(const MSG* msg) noexcept {
  return guarded<BOOL>(0, [&] {
    enter("TranslateMessage", msg);
    if (!msg) return BOOL{0};
    UINT m = msg->message;
    return BOOL(m == win::WM_KEYDOWN || m == win::WM_KEYUP || m == win::WM_SYSKEYDOWN || m == win::WM_SYSKEYUP);
  });
}

WINSIM_EXPORT LRESULT DispatchMessageW(const MSG* msg) noexcept {
  return guarded<LRESULT>(0, [&] {
    enter("DispatchMessageW", msg);
    if (!msg) return LRESULT{0};
    if (!msg->hwnd) {
      if (msg->message == win::WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(nullptr, win::WM_TIMER, msg->wParam, msg->time);
      }
      return LRESULT{0};
    }
    Handle h;
    {
      // Held only for the lookup; the handle is copied out so that the window pointer is not used
      // after unlocking.
      Lock lock(state_mutex());
      winsim::Window* w = window_arg(msg->hwnd);
      if (!w) return LRESULT{0};
      h = w->handle;
    }
    return winsim::send_message(h, msg->message, msg->wParam, msg->lParam);
  });
}

WINSIM_EXPORT UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT ms, TIMERPROC fn) noexcept {
  return guarded<UINT_PTR>(0, [&] {
    enter("SetTimer", h, id, ms, fn);
    if (h) {
      winsim::record_unimplemented("SetTimer(hwnd)");
      return UINT_PTR{0};
    }
    // Clamps the period at both ends: 5 becomes 10, and 0x80000000 becomes 0x7FFFFFFF.
    ms = ms < 10 ? 10 : ms > 0x7FFFFFFFu ? 0x7FFFFFFFu : ms;
    Lock lock(state_mutex());
    winsim::Queue& q = desktop().queues[winsim::current_thread_id()];
    // The caller's id counts only if this thread already has that timer, which is then replaced
    // with pending cleared. Otherwise the first free id is used: 0x7FF0, then 0x7FF1.
    if (!id || !q.timers.count(id)) {
      id = kFirstTimerId;
      while (q.timers.count(id)) ++id;
    }
    q.timers[id] = winsim::Timer{ms, fn, false};
    return id;
  });
}
