// A fence's own window procedure: it accepts dropped files, refuses minimising and keeps the
// window's place in the z-order; and forgetting a window again.
#include "paddock.h"

#include "win/drop_list.h"

namespace paddock {

using zeviz::call_method;
using zeviz::equal;
using zeviz::guarded;
using zeviz::quietly;
using zeviz::truth;

// def enable_drop(self, hwnd, fence_id):
//     if not hwnd: return False
//     self._hwnd_fence[hwnd] = fence_id
//     if hwnd in self._subclassed: return True
//     try:
//         self.shell32.DragAcceptFiles(hwnd, True)
//         def _proc(h, msg, wparam, lparam): ...
//         new_cb = self.WNDPROC(_proc)
//         old_ptr = self._set_long(hwnd, self.GWLP_WNDPROC, ctypes.cast(new_cb, ctypes.c_void_p).value)
//         if not old_ptr:
//             self._refused_thunks[hwnd] = new_cb
//             return False
//         self._subclassed[hwnd] = (old_ptr, new_cb)
//         return True
//     except Exception:
//         return False
py::object enable_drop(py::handle self, py::handle hwnd, py::handle fence_id) {
  if (!truth(hwnd)) return zeviz::boolean(false);
  self.attr(N._hwnd_fence)[hwnd] = fence_id;
  if (zeviz::contains(self.attr(N._subclassed), hwnd)) return zeviz::boolean(true);
  return guarded([&] {
    call_method(self.attr(N.shell32), N.DragAcceptFiles, hwnd, zeviz::boolean(true));
    zeviz::Scope scope = M.make_scope(kEnableDropScope);
    scope.set(EnableDropScope::self, self);
    py::object _proc = M.make_inner(kEnableDropProc, scope);
    py::object new_cb = call_method(self, N.WNDPROC, _proc);
    py::object ctypes = M.global(N.ctypes);
    py::object address = call_method(ctypes, N.cast, new_cb, ctypes.attr(N.c_void_p)).attr(N.value);
    py::object old_ptr = call_method(self, N._set_long, hwnd, self.attr(N.GWLP_WNDPROC), address);
    if (!truth(old_ptr)) {
      // A live window always has a procedure, so 0 is a refusal: the window keeps its own and is
      // not subclassed. Whether the system took the thunk all the same cannot be known, so it is
      // kept rather than let go; but a window holds one procedure, and had it taken an earlier
      // refused thunk this call would have answered with that one's address: only the newest of
      // a window's refused thunks can be held, and it replaces the one kept before.
      self.attr(N._refused_thunks)[hwnd] = new_cb;
      return zeviz::boolean(false);
    }
    self.attr(N._subclassed)[hwnd] = zeviz::tuple_of(old_ptr, new_cb);
    return zeviz::boolean(true);
  }, [] { return zeviz::boolean(false); });
}

//         def _proc(h, msg, wparam, lparam):
//             try:
//                 if msg == self.WM_DROPFILES:
//                     self._handle_drop(h, wparam)
//                     return 0
//                 if msg == self.WM_SYSCOMMAND and (int(wparam) & 0xFFF0) == self.SC_MINIMIZE:
//                     return 0
//                 if msg == self.WM_WINDOWPOSCHANGING and h not in self._allow_zorder and lparam:
//                     wp = self.WINDOWPOS.from_address(lparam)
//                     wp.flags |= self.SWP_NOZORDER
//             except Exception:
//                 pass
//             old = self._subclassed.get(h, (0, None))[0]
//             if old: return self.user32.CallWindowProcW(old, h, msg, wparam, lparam)
//             return self.user32.DefWindowProcW(h, msg, wparam, lparam)
py::object enable_drop_proc(zeviz::Scope& scope, py::handle h, py::handle msg_given, py::handle wparam,
                            py::handle lparam) {
  py::handle self = scope.get(EnableDropScope::self);
  py::object msg = py::reinterpret_borrow<py::object>(msg_given);
  py::object handled = guarded([&]() -> py::object {
    if (equal(msg, self.attr(N.WM_DROPFILES))) {
      call_method(self, N._handle_drop, h, wparam);
      return N.zero.object();
    }
    if (equal(msg, self.attr(N.WM_SYSCOMMAND))) {
      py::object command = zeviz::bit_and(py::int_(py::reinterpret_borrow<py::object>(wparam)), N.command_mask);
      if (equal(command, self.attr(N.SC_MINIMIZE))) return N.zero.object();
    }
    // A message without its record (lparam 0) is passed on as it came.
    if (equal(msg, self.attr(N.WM_WINDOWPOSCHANGING)) && !zeviz::contains(self.attr(N._allow_zorder), h) &&
        truth(lparam)) {
      py::object wp = call_method(self.attr(N.WINDOWPOS), N.from_address, lparam);
      wp.attr(N.flags) = zeviz::in_place_or(wp.attr(N.flags), self.attr(N.SWP_NOZORDER));
    }
    return py::none();
  }, [] { return py::none(); });
  if (!handled.is_none()) return handled;
  py::object old = call_method(self.attr(N._subclassed), N.get, h, N.no_procedure)[N.zero];
  if (truth(old)) return call_method(self.attr(N.user32), N.CallWindowProcW, old, h, msg, wparam, lparam);
  return call_method(self.attr(N.user32), N.DefWindowProcW, h, msg, wparam, lparam);
}

// def _handle_drop(self, hwnd, hdrop):
//     try:
//         try:
//             paths = drop_list_paths(self.shell32.DragQueryFileW, ctypes.create_unicode_buffer, hdrop)
//         finally:
//             self.shell32.DragFinish(hdrop)
//         fence_id = self._hwnd_fence.get(hwnd)
//         if paths and fence_id and self._drop_cb:
//             self._drop_cb(fence_id, paths)
//     except Exception:
//         pass
py::object handle_drop(py::handle self, py::handle hwnd, py::handle hdrop) {
  quietly([&] {
    // The drop handle is released on every way out, not only after a complete read.
    py::list paths = zeviz::with_cleanup(
        [&] {
          return zeviz::drop_list_paths(self.attr(N.shell32).attr(N.DragQueryFileW),
                                        M.global(N.ctypes).attr(N.create_unicode_buffer), hdrop);
        },
        [&] { call_method(self.attr(N.shell32), N.DragFinish, hdrop); });
    py::object fence_id = call_method(self.attr(N._hwnd_fence), N.get, hwnd);
    if (truth(paths) && truth(fence_id) && truth(self.attr(N._drop_cb))) {
      call_method(self, N._drop_cb, fence_id, paths);
    }
  });
  return py::none();
}

// def release(self, hwnd):
//     info = self._subclassed.pop(hwnd, None)
//     self._hwnd_fence.pop(hwnd, None)
//     self._parented.pop(hwnd, None)
//     self._input_attached.pop(hwnd, None)
//     self._allow_zorder.discard(hwnd)
//     if info is None: return None
//     old_ptr, cb = info
//     self._graveyard.append(cb)
//     del self._graveyard[:-64]
//     try:
//         if old_ptr and self.user32.IsWindow(hwnd):
//             self._set_long(hwnd, self.GWLP_WNDPROC, self.LONG_PTR(old_ptr))
//     except Exception:
//         pass
py::object release(py::handle self, py::handle hwnd) {
  py::object info = call_method(self.attr(N._subclassed), N.pop, hwnd, py::none());
  for (const zeviz::Name* record : {&N._hwnd_fence, &N._parented, &N._input_attached}) {
    call_method(self.attr(*record), N.pop, hwnd, py::none());
  }
  call_method(self.attr(N._allow_zorder), N.discard, hwnd);
  if (info.is_none()) return py::none();
  if (py::len(info) != 2) throw py::value_error("cannot unpack the recorded procedure pair");
  py::object old_ptr = info[N.zero], cb = info[N.one];
  py::object graveyard = self.attr(N._graveyard);
  call_method(graveyard, N.append, cb);
  if (PyObject_DelItem(graveyard.ptr(), N.all_but_newest_64.ptr()) < 0) throw py::error_already_set();
  quietly([&] {
    if (truth(old_ptr) && truth(call_method(self.attr(N.user32), N.IsWindow, hwnd))) {
      call_method(self, N._set_long, hwnd, self.attr(N.GWLP_WNDPROC), call_method(self, N.LONG_PTR, old_ptr));
    }
  });
  return py::none();
}

}  // namespace paddock
