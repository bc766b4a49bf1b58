// The application's callables, and the background thread whose low-level mouse hook reports wheel
// turns over fences and button presses with the fence under the pointer.
#include "paddock.h"

namespace paddock {

using zeviz::call_method;
using zeviz::equal;
using zeviz::contains;
using zeviz::guarded;
using zeviz::quietly;
using zeviz::truth;

namespace {

// (mouse_data >> 16) & 0xFFFF as a signed 16-bit number: the wheel amount, taken with the
// interpreter's integer arithmetic so that a record declaring the field signed gives it too.
py::object wheel_amount(py::handle mouse_data) {
  if (PyLong_CheckExact(mouse_data.ptr())) {
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(mouse_data.ptr(), &overflow);
    if (!overflow) return py::int_(static_cast<std::int16_t>(static_cast<std::uint16_t>((value >> 16) & 0xFFFF)));
  }
  py::object high = zeviz::bit_and(zeviz::shift_right(mouse_data, N.sixteen), N.low_word_mask);
  return py::int_(static_cast<std::int16_t>(static_cast<std::uint16_t>(high.cast<long>())));
}

}  // namespace

// def set_drop_callback(self, cb): self._drop_cb = cb
py::object set_drop_callback(py::handle self, py::handle cb) {
  self.attr(N._drop_cb) = cb;
  return py::none();
}

// def set_wheel_callback(self, cb): self._wheel_cb = cb
py::object set_wheel_callback(py::handle self, py::handle cb) {
  self.attr(N._wheel_cb) = cb;
  return py::none();
}

// def set_click_callback(self, cb): self._click_cb = cb
py::object set_click_callback(py::handle self, py::handle cb) {
  self.attr(N._click_cb) = cb;
  return py::none();
}

// def install_wheel_scroll(self):
//     if self._wheel_started: return None
//     self._wheel_started = True
//     threading.Thread(target=self._wheel_thread, daemon=True).start()
py::object install_wheel_scroll(py::handle self) {
  if (truth(self.attr(N._wheel_started))) return py::none();
  self.attr(N._wheel_started) = zeviz::boolean(true);
  py::object thread = zeviz::call(M.global(N.threading).attr(N.Thread), zeviz::keyword(N.target, self.attr(N._wheel_thread)),
                                  zeviz::keyword(N.daemon, zeviz::boolean(true)));
  call_method(thread, N.start);
  return py::none();
}

// def _hook(self):
//     old = self._wheel_hook
//     self._wheel_hook = self.user32.SetWindowsHookExW(self.WH_MOUSE_LL, self._wheel_proc, None, 0)
//     self.hook_installed_at = time.time()
//     try:
//         if old: self.user32.UnhookWindowsHookEx(old)
//     except Exception:
//         pass
// The new hook goes in before the old one comes out, so that no event finds the chain without one.
py::object hook(py::handle self) {
  py::object old = self.attr(N._wheel_hook);
  self.attr(N._wheel_hook) = call_method(self.attr(N.user32), N.SetWindowsHookExW,
      self.attr(N.WH_MOUSE_LL), self.attr(N._wheel_proc), py::none(), N.zero);
  self.attr(N.hook_installed_at) = call_method(M.global(N.time), N.time);
  quietly([&] {
    if (truth(old)) call_method(self.attr(N.user32), N.UnhookWindowsHookEx, old);
  });
  return py::none();
}

// def _wheel_thread(self):
//     try:
//         self._wheel_proc = self.HOOKPROC(self._ll_mouse)
//         self._hook()
//         self.user32.SetTimer(None, 0, self.HOOK_REFRESH_MS, None)
//         msg = wintypes.MSG()
//         while self.user32.GetMessageW(ctypes.byref(msg), None, 0, 0) > 0:
//             if msg.message == self.WM_TIMER and not msg.hWnd:
//                 try: self._hook()
//                 except Exception: pass
//                 continue
//             self.user32.TranslateMessage(ctypes.byref(msg))
//             self.user32.DispatchMessageW(ctypes.byref(msg))
//     except Exception:
//         pass
py::object wheel_thread(py::handle self) {
  quietly([&] {
    self.attr(N._wheel_proc) = call_method(self, N.HOOKPROC, self.attr(N._ll_mouse));
    call_method(self, N._hook);
    call_method(self.attr(N.user32), N.SetTimer, py::none(), N.zero, self.attr(N.HOOK_REFRESH_MS),
                py::none());
    py::object msg = call_method(M.global(N.wintypes), N.MSG);
    auto message_ref = [&] { return call_method(M.global(N.ctypes), N.byref, msg); };
    while (zeviz::holds(call_method(self.attr(N.user32), N.GetMessageW, message_ref(), py::none(), N.zero, N.zero),
                       N.zero, Py_GT)) {
      if (equal(msg.attr(N.message), self.attr(N.WM_TIMER)) && !truth(msg.attr(N.hWnd))) {
        quietly([&] { call_method(self, N._hook); });
        continue;
      }
      call_method(self.attr(N.user32), N.TranslateMessage, message_ref());
      call_method(self.attr(N.user32), N.DispatchMessageW, message_ref());
    }
  });
  return py::none();
}

// def _fence_at(self, pt):
//     cur = self.user32.WindowFromPoint(pt)
//     for _ in range(8):
//         if not cur: return None
//         if cur in self._hwnd_fence: return self._hwnd_fence[cur]
//         cur = self.user32.GetAncestor(cur, self.GA_PARENT)
//     return None
py::object fence_at(py::handle self, py::handle pt) {
  py::object cur = call_method(self.attr(N.user32), N.WindowFromPoint, pt);
  for (py::handle _ : zeviz::RangeLoop(N.range, N.eight)) {
    (void)_;
    if (!truth(cur)) return py::none();
    if (contains(self.attr(N._hwnd_fence), cur)) return self.attr(N._hwnd_fence)[cur];
    cur = call_method(self.attr(N.user32), N.GetAncestor, cur, self.attr(N.GA_PARENT));
  }
  return py::none();
}

// def _ll_mouse(self, nCode, wParam, lParam):
//     try:
//         if not lParam: pass
//         elif nCode == 0 and wParam == self.WM_MOUSEWHEEL and self._hwnd_fence:
//             ms = self.MSLLHOOKSTRUCT.from_address(lParam)
//             fid = self._fence_at(ms.pt)
//             if fid is not None:
//                 if self._wheel_cb:
//                     self._wheel_cb(fid, <ms.mouseData's high 16 bits as a signed 16-bit number>)
//                 return 1
//         elif nCode == 0 and self._click_cb and (wParam == self.WM_LBUTTONDOWN or
//                                                 wParam == self.WM_RBUTTONDOWN):
//             ms = self.MSLLHOOKSTRUCT.from_address(lParam)
//             self._click_cb(self._fence_at(ms.pt))
//     except Exception:
//         pass
//     return self.user32.CallNextHookEx(None, nCode, wParam, lParam)
py::object ll_mouse(py::handle self, py::handle nCode, py::handle wParam, py::handle lParam) {
  py::object code = py::reinterpret_borrow<py::object>(nCode);
  py::object message = py::reinterpret_borrow<py::object>(wParam);
  py::object swallowed = guarded([&]() -> py::object {
    // An event without its record (lParam 0) is passed on as it came.
    if (!truth(lParam)) return py::none();
    if (equal(code, N.zero) && equal(message, self.attr(N.WM_MOUSEWHEEL)) &&
        truth(self.attr(N._hwnd_fence))) {
      py::object ms = call_method(self.attr(N.MSLLHOOKSTRUCT), N.from_address, lParam);
      py::object fid = call_method(self, N._fence_at, ms.attr(N.pt));
      if (!fid.is_none()) {
        if (truth(self.attr(N._wheel_cb))) call_method(self, N._wheel_cb, fid, wheel_amount(ms.attr(N.mouseData)));
        return N.one.object();
      }
    } else if (equal(code, N.zero) && truth(self.attr(N._click_cb)) &&
               (equal(message, self.attr(N.WM_LBUTTONDOWN)) || equal(message, self.attr(N.WM_RBUTTONDOWN)))) {
      py::object ms = call_method(self.attr(N.MSLLHOOKSTRUCT), N.from_address, lParam);
      call_method(self, N._click_cb, call_method(self, N._fence_at, ms.attr(N.pt)));
    }
    return py::none();
  }, [] { return py::none(); });
  if (!swallowed.is_none()) return swallowed;
  return call_method(self.attr(N.user32), N.CallNextHookEx, py::none(), nCode, wParam, lParam);
}

}  // namespace paddock
