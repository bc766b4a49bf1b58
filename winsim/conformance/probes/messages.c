/* Hooks, queues and timers: SetWindowsHookExW, UnhookWindowsHookEx, CallNextHookEx,
   PostThreadMessageW, GetMessageW, TranslateMessage, DispatchMessageW, SetTimer,
   AttachThreadInput. */
#include "probe.h"

/* Passes every event on unchanged; it serves only the cases that install and remove a hook. */
static LRESULT CALLBACK mouse_hook(int code, WPARAM wp, LPARAM lp) { return CallNextHookEx(NULL, code, wp, lp); }

/* Two low-level hooks: the newer passes each event on and notes what the older answered; the
   older swallows wheel turns. */
static char hook_log[1024];
/* Appends one entry to hook_log, which therefore has to hold a terminated string already. For a
   low-level mouse hook lp points to an MSLLHOOKSTRUCT, so this must not be called with other
   parameters. */
static void log_event(const char *who, int code, WPARAM wp, LPARAM lp) {
  const MSLLHOOKSTRUCT *m = (const MSLLHOOKSTRUCT *)lp;
  size_t used = strlen(hook_log);
  /* The wheel distance is the high word of mouseData, and the cast restores its sign: -120 is
     stored as 65416. */
  snprintf(hook_log + used, sizeof hook_log - used, "%s%s(%d %#x at %ld,%ld delta %d injected %lu)", used ? " " : "",
           who, code, (unsigned)wp, m->pt.x, m->pt.y, (short)HIWORD(m->mouseData), m->flags & LLMHF_INJECTED);
}
static LRESULT CALLBACK older_hook(int code, WPARAM wp, LPARAM lp) {
  log_event("older", code, wp, lp);
  /* Returning 1 without calling the next hook swallows the event. Button presses and moves still
     travel down the chain. */
  return wp == WM_MOUSEWHEEL ? 1 : CallNextHookEx(NULL, code, wp, lp);
}
static LRESULT CALLBACK newer_hook(int code, WPARAM wp, LPARAM lp) {
  log_event("newer", code, wp, lp);
  /* The entry is written before the event is passed on, so the older hook's entry lands between
     this hook's entry and its "next=" result. */
  LRESULT r = CallNextHookEx(NULL, code, wp, lp);
  size_t used = strlen(hook_log);
  snprintf(hook_log + used, sizeof hook_log - used, " next=%lld", (long long)r);
  return r;
}

static void send_mouse(DWORD flags, DWORD data) {
  INPUT in = {0};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = flags;
  in.mi.mouseData = data;
  /* Each log covers one event. main reads it straight after this function returns, with no message
     loop in between, so it counts on the hooks having run inside SendInput. */
  hook_log[0] = 0;
  SendInput(1, &in, sizeof in);
}

/* The sum shows that both parameters arrived: 40 and 2 give 42. */
static LRESULT CALLBACK answering_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  return m == WM_USER ? (LRESULT)(wp + lp) : DefWindowProcW(h, m, wp, lp);
}

/* Shared by main and the helper thread: the thread sets ready once its queue state is settled, and
   main sets done to let it end. */
static HANDLE ready, done;
static DWORD WINAPI queue_thread(LPVOID with_queue) {
  MSG m;
  /* A thread gets its message queue when it first calls a function that needs one. Peeking without
     removing creates the queue and changes nothing else; skipping it gives the case without a
     queue. */
  if (with_queue) PeekMessageW(&m, NULL, 0, 0, PM_NOREMOVE);
  SetEvent(ready);
  /* The time limit keeps the thread from waiting for ever if done is never set. */
  WaitForSingleObject(done, 10000);
  return 0;
}

/* Returns once the thread has signalled or ten seconds have passed, so the caller can post to it
   knowing whether it has a queue. The caller owns the handle and gives it to stop_thread. */
static DWORD start_thread(int with_queue, HANDLE *thread) {
  DWORD tid;
  /* The event stays set after the previous thread, and without the reset the wait below would
     return at once. */
  ResetEvent(ready);
  *thread = CreateThread(NULL, 0, queue_thread, (LPVOID)(INT_PTR)with_queue, 0, &tid);
  WaitForSingleObject(ready, 10000);
  return tid;
}

static void stop_thread(HANDLE thread) {
  /* The order matters: done stays set until the thread has ended. Resetting it sooner could make
     the thread miss the signal and wait out its ten seconds. */
  SetEvent(done);
  WaitForSingleObject(thread, 10000);
  CloseHandle(thread);
  ResetEvent(done);
}

int main(void) {
  /* Both events are manual-reset and start unset, which is why the helpers above reset them by
     hand. */
  ready = CreateEventW(NULL, TRUE, FALSE, NULL);
  done = CreateEventW(NULL, TRUE, FALSE, NULL);
  fresh();

  SetLastError(0);
  HHOOK hook = SetWindowsHookExW(WH_MOUSE_LL, mouse_hook, NULL, 0);
  report("SetWindowsHookExW", "WH_MOUSE_LL, global", "%s, error %lu", hook ? "hook" : "null", GetLastError());
  SetLastError(0);
  /* Low-level mouse hooks are global only, so a thread id should be refused. If the hook is
     accepted after all, it is removed at once so that it cannot affect later cases. */
  HHOOK other = SetWindowsHookExW(WH_MOUSE_LL, mouse_hook, NULL, GetCurrentThreadId());
  report("SetWindowsHookExW", "WH_MOUSE_LL for one thread", "%s, error %lu", other ? "hook" : "null", GetLastError());
  if (other) UnhookWindowsHookEx(other);
  SetLastError(0);
  other = SetWindowsHookExW(WH_MOUSE_LL, NULL, NULL, 0);
  report("SetWindowsHookExW", "no procedure", "%s, error %lu", other ? "hook" : "null", GetLastError());
  if (other) UnhookWindowsHookEx(other);
  report("CallNextHookEx", "outside a hook", "%lld", (long long)CallNextHookEx(NULL, HC_ACTION, WM_MOUSEMOVE, 0));
  SetLastError(0);
  BOOL r = UnhookWindowsHookEx(hook);
  report("UnhookWindowsHookEx", "an installed hook", "%d, error %lu", r, GetLastError());
  SetLastError(0);
  r = UnhookWindowsHookEx(hook);
  report("UnhookWindowsHookEx", "the same hook again", "%d, error %lu", r, GetLastError());

  /* The hook installed last is called first, so newer has to be installed second to see what older
     answers. */
  HHOOK older = SetWindowsHookExW(WH_MOUSE_LL, older_hook, NULL, 0);
  HHOOK newer = SetWindowsHookExW(WH_MOUSE_LL, newer_hook, NULL, 0);
  /* Fixes the coordinates that the log entries print. */
  SetCursorPos(100, 200);
  /* 240 is two wheel steps of 120. newer logs the event, older logs it and returns 1, and newer
     then adds next=1. */
  send_mouse(MOUSEEVENTF_WHEEL, 240);
  report("CallNextHookEx", "a wheel turn the older hook swallows", "%s", hook_log);
  send_mouse(MOUSEEVENTF_LEFTDOWN, 0);
  report("CallNextHookEx", "a button press both pass on", "%s", hook_log);
  UnhookWindowsHookEx(newer);
  UnhookWindowsHookEx(older);

  MSG msg;
  /* The message is posted before GetMessageW runs, since that call waits until something arrives.
     The negative lParam shows whether the sign survives the queue. */
  r = PostThreadMessageW(GetCurrentThreadId(), WM_USER + 1, 7, -8);
  int got = GetMessageW(&msg, NULL, 0, 0);
  report("PostThreadMessageW", "to the calling thread", "%d", r);
  report("GetMessageW", "a posted thread message", "%d, %s %#x %llu %lld", got, nm(msg.hwnd), msg.message,
         (unsigned long long)msg.wParam, (long long)msg.lParam);
  PostThreadMessageW(GetCurrentThreadId(), WM_USER + 1, 1, 0);
  PostThreadMessageW(GetCurrentThreadId(), WM_USER + 2, 2, 0);
  /* The filter skips the first message, which stays queued. The next unfiltered call should
     therefore return WM_USER + 1. */
  got = GetMessageW(&msg, NULL, WM_USER + 2, WM_USER + 2);
  report("GetMessageW", "a message range", "%d, %#x", got, msg.message);
  got = GetMessageW(&msg, NULL, 0, 0);
  report("GetMessageW", "what the range left", "%d, %#x", got, msg.message);
  PostThreadMessageW(GetCurrentThreadId(), WM_QUIT, 3, 0);
  /* GetMessageW returns 0 for WM_QUIT, though the message is still filled in and wParam carries
     the exit code 3. */
  got = GetMessageW(&msg, NULL, 0, 0);
  report("GetMessageW", "WM_QUIT", "%d, %#x %llu", got, msg.message, (unsigned long long)msg.wParam);
  SetLastError(0);
  /* An error is reported as -1, so the result is kept as an int and not treated as a plain yes or
     no. */
  got = GetMessageW(&msg, stale(), 0, 0);
  report("GetMessageW", "an invalid window filter", "%d, error %lu", got, GetLastError());

  HANDLE thread;
  DWORD tid = start_thread(0, &thread);
  SetLastError(0);
  r = PostThreadMessageW(tid, WM_USER, 0, 0);
  report("PostThreadMessageW", "a thread without a queue", "%d, error %lu", r, GetLastError());
  SetLastError(0);
  r = AttachThreadInput(GetCurrentThreadId(), tid, TRUE);
  report("AttachThreadInput", "a thread without a queue", "%d, error %lu", r, GetLastError());
  stop_thread(thread);
  /* A second thread is needed because the first never created a queue and has already been
     stopped. */
  tid = start_thread(1, &thread);
  r = PostThreadMessageW(tid, WM_USER, 0, 0);
  report("PostThreadMessageW", "a thread with a queue", "%d", r);
  SetLastError(0);
  r = AttachThreadInput(GetCurrentThreadId(), tid, TRUE);
  report("AttachThreadInput", "attach", "%d, error %lu", r, GetLastError());
  r = AttachThreadInput(GetCurrentThreadId(), tid, FALSE);
  report("AttachThreadInput", "detach", "%d", r);
  SetLastError(0);
  r = AttachThreadInput(GetCurrentThreadId(), tid, FALSE);
  report("AttachThreadInput", "detach again", "%d, error %lu", r, GetLastError());
  stop_thread(thread);
  SetLastError(0);
  r = AttachThreadInput(GetCurrentThreadId(), GetCurrentThreadId(), TRUE);
  report("AttachThreadInput", "a thread to itself", "%d, error %lu", r, GetLastError());

  MSG key = {NULL, WM_KEYDOWN, VK_SHIFT, 0x002A0001, 0, {0, 0}};
  /* The result tells whether this was a key message, not whether a character was produced. Shift
     yields none, so no WM_CHAR is left in the queue for the later GetMessageW. */
  report("TranslateMessage", "WM_KEYDOWN of a key without a character", "%d", TranslateMessage(&key));
  key.message = WM_KEYUP;
  report("TranslateMessage", "WM_KEYUP", "%d", TranslateMessage(&key));
  key.message = WM_USER;
  report("TranslateMessage", "not a key message", "%d", TranslateMessage(&key));

  HWND w = make("w", NULL, WS_POPUP, 0, 0, 0, 10, 10);
  /* answering_proc gives the dispatch a known answer: DispatchMessageW returns what the window
     procedure returned, here 40 + 2 = 42. */
  SetWindowLongPtrW(w, GWLP_WNDPROC, (LONG_PTR)answering_proc);
  MSG to_window = {w, WM_USER, 40, 2, 0, {0, 0}};
  report("DispatchMessageW", "a window message", "%lld", (long long)DispatchMessageW(&to_window));
  /* The same message without a window has no window procedure to go to, so the 42 should not
     appear. */
  MSG to_thread = {NULL, WM_USER, 40, 2, 0, {0, 0}};
  report("DispatchMessageW", "a thread message", "%lld", (long long)DispatchMessageW(&to_thread));

  UINT_PTR timer = SetTimer(NULL, 0, 10, NULL);
  /* Without a window, the id of a live timer replaces that timer, while an id that is not in use
     is ignored and a new one is chosen. The comparison with 0x1234 checks the second rule. */
  UINT_PTR again = SetTimer(NULL, timer, 20, NULL);
  UINT_PTR unknown = SetTimer(NULL, 0x1234, 20, NULL);
  report("SetTimer", "a thread timer, then the same id, then an unknown id", "%s %s %s", timer ? "id" : "0",
         again == timer ? "same" : "new", unknown && unknown != timer && unknown != 0x1234 ? "new" : "other");
  /* Removed so that the WM_TIMER fetched next can only come from the first timer. */
  KillTimer(NULL, unknown);
  got = GetMessageW(&msg, NULL, 0, 0);
  report("GetMessageW", "WM_TIMER of a thread timer", "%d, %s %#x %s %lld", got, nm(msg.hwnd), msg.message,
         msg.wParam == timer ? "the id" : "other", (long long)msg.lParam);
  /* lParam holds the timer procedure, and none was given to SetTimer. With no window either, the
     dispatch has nothing to call. */
  report("DispatchMessageW", "WM_TIMER without a timer procedure", "%lld", (long long)DispatchMessageW(&msg));
  KillTimer(NULL, timer);
  return 0;
}
