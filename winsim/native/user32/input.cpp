// user32: low-level hooks and the sharing of input state between threads.
#include <algorithm>
#include <string>

#include "user32.h"

using namespace user32;
using winsim::desktop;
using winsim::guarded;
using winsim::state_mutex;

// Only WH_MOUSE_LL is written: its hooks run on the installing thread inside its GetMessageW.
WINSIM_EXPORT HHOOK SetWindowsHookExW(int id, HOOKPROC fn, HINSTANCE mod, DWORD tid) noexcept {
  return guarded<HHOOK>(nullptr, [&] {
    enter("SetWindowsHookExW", id, fn, mod, tid);
    if (id != win::WH_MOUSE_LL) {
      winsim::record_unimplemented(("SetWindowsHookExW(id=" + std::to_string(id) + ")").c_str());
      return HHOOK{};
    }
    if (!fn) return fail<HHOOK>(1427);  // ERROR_INVALID_FILTER_PROC
    if (tid) return fail<HHOOK>(1429);  // ERROR_GLOBAL_ONLY_HOOK: low-level hooks are global
    Lock lock(state_mutex());
    auto& d = desktop();
    // The handle goes into both the hook table and the chain, at the front: installing A and then
    // B gives the chain B, A. CallNextHookEx steps to higher indexes, so from newer hooks to older
    // ones.
    Handle h = winsim::new_handle();
    d.hooks[h] = winsim::Hook{fn, winsim::current_thread_id()};
    d.hook_chain.insert(d.hook_chain.begin(), h);
    return reinterpret_cast<HHOOK>(static_cast<uintptr_t>(h));
  });
}

WINSIM_EXPORT BOOL UnhookWindowsHookEx(HHOOK hook) noexcept {
  return guarded<BOOL>(0, [&] {
    enter("UnhookWindowsHookEx", hook);
    Lock lock(state_mutex());
    auto& d = desktop();
    Handle h = static_cast<Handle>(reinterpret_cast<uintptr_t>(hook));
    // Erasing nothing means the handle is unknown or already unhooked, and the chain is then left
    // alone. Otherwise the handle must leave the chain too, or the chain would name a hook that no
    // longer exists.
    if (!d.hooks.erase(h)) return fail(win::ERROR_INVALID_HOOK_HANDLE);
    d.hook_chain.erase(std::remove(d.hook_chain.begin(), d.hook_chain.end(), h), d.hook_chain.end());
    return BOOL{1};
  });
}

// The hook handle is ignored: the next hook is the one after the hook this thread is running.
WINSIM_EXPORT LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wp, LPARAM lp) noexcept {
  return guarded<LRESULT>(0, [&] {
    enter("CallNextHookEx", hook, code, wp, lp);
    auto current = winsim::current_hook_call();
    if (!current) return LRESULT{0};
    // Works on a copy, so the running hook's own record keeps its index and data. From index 0 the
    // copy moves on to index 1, with done cleared for its own run.
    auto next = std::make_shared<winsim::HookCall>(*current);
    next->done = false;
    ++next->chain_index;
    next->code = code;
    next->wparam = wp;
    // The next hook sees the data passed here, which the caller may have altered; a null lp keeps
    // the data of the current call.
    if (lp) next->data = *reinterpret_cast<const MSLLHOOKSTRUCT*>(lp);
    return winsim::run_hook_chain(next);
  });
}

WINSIM_EXPORT BOOL AttachThreadInput(DWORD from, DWORD to, BOOL attach) noexcept {
  return guarded<BOOL>(0, [&] {
    enter("AttachThreadInput", from, to, attach);
    Lock lock(state_mutex());
    auto& d = desktop();
    // Both threads must already have a queue, which enter gives a thread on its first call.
    if (from == to || !d.threads_with_queue.count(from) || !d.threads_with_queue.count(to))
      return fail(win::ERROR_INVALID_PARAMETER);
    // Ordered so that direction does not matter: attaching 7 to 3 stores (3, 7), and detaching 3
    // from 7 finds the same link.
    std::pair<DWORD, DWORD> link{std::min(from, to), std::max(from, to)};
    if (attach) {
      d.attached_input.insert(link);
    } else if (!d.attached_input.erase(link)) {
      return fail(win::ERROR_INVALID_PARAMETER);
    }
    return BOOL{1};
  });
}
