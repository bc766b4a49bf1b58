// Thread queues' posting and the low-level mouse hook chain, whose hooks run on the threads that
// installed them, inside their GetMessageW.
#include <algorithm>
#include <chrono>

#include "winsim/desktop.h"

namespace winsim {
namespace {
thread_local std::shared_ptr<HookCall> t_current;
}

std::condition_variable& hook_done() {
  static auto* cv = new std::condition_variable;
  return *cv;
}

bool post_to_thread(DWORD tid, const MSG& msg) {
  Desktop& d = desktop();
  if (!d.threads_with_queue.count(tid)) return false;
  Queue& q = d.queues[tid];
  q.posted.push_back(msg);
  q.wake.notify_all();
  return true;
}

std::shared_ptr<HookCall> current_hook_call() { return t_current; }

void run_hook_call_here(const std::shared_ptr<HookCall>& call) {
  HOOKPROC proc = nullptr;
  {
    Lock lock(state_mutex());
    auto it = desktop().hooks.find(call->chain[call->chain_index]);
    if (it != desktop().hooks.end()) proc = it->second.proc;
  }
  LRESULT result = 0;
  if (proc) {
    auto saved = t_current;
    t_current = call;
    result = proc(call->code, call->wparam, reinterpret_cast<LPARAM>(&call->data));
    t_current = saved;
  } else {
    // The hook went away before its turn: the event goes on as run_hook_chain passes it on.
    result = run_hook_chain(std::make_shared<HookCall>(*call));
  }
  Lock lock(state_mutex());
  call->result = result;
  call->done = true;
  hook_done().notify_all();
}

namespace {

// For an event whose next hook of the snapshot has been removed: the rest of its chain becomes the
// hooks installed now that it has not met yet, newest first, so that a hook put in while the event
// was on its way still sees it. Unconfirmed: Windows does not document the case. Lock held.
void follow_live_chain(HookCall& call, const Desktop& d) {
  std::vector<Handle> chain(call.chain.begin(),
                            call.chain.begin() + static_cast<std::ptrdiff_t>(call.chain_index));
  for (Handle h : d.hook_chain)
    if (std::find(chain.begin(), chain.end(), h) == chain.end()) chain.push_back(h);
  call.chain = std::move(chain);
}

}  // namespace

LRESULT run_hook_chain(std::shared_ptr<HookCall> call) {
  DWORD me = current_thread_id();
  for (; call->chain_index < call->chain.size(); ++call->chain_index) {
    Lock lock(state_mutex());
    Desktop& d = desktop();
    if (!d.hooks.count(call->chain[call->chain_index])) {
      follow_live_chain(*call, d);
      if (call->chain_index >= call->chain.size()) break;
    }
    Handle h = call->chain[call->chain_index];
    auto hook = d.hooks.find(h);
    if (hook->second.thread_id == me) {
      // The hook's own thread raised the event: it runs at once.
      lock.unlock();
      auto here = std::make_shared<HookCall>(*call);
      run_hook_call_here(here);
      return here->result;
    }
    auto copy = std::make_shared<HookCall>(*call);
    Queue& q = d.queues[hook->second.thread_id];
    q.hook_calls.push_back(copy);
    q.wake.notify_all();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(d.hook_timeout_ms);
    if (hook_done().wait_until(lock, deadline, [&] { return copy->done; })) return copy->result;
    // Too slow: the hook is removed without notice and the next one is asked.
    auto& pending = q.hook_calls;
    for (auto it = pending.begin(); it != pending.end(); ++it)
      if (*it == copy) {
        pending.erase(it);
        break;
      }
    d.hooks.erase(h);
    auto& chain = d.hook_chain;
    chain.erase(std::remove(chain.begin(), chain.end(), h), chain.end());
  }
  return 0;
}

}  // namespace winsim
