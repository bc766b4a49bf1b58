// Embedding a fence in the desktop: the window that hosts the icon view, re-parenting into it,
// and joining the fence's input queues to the host's thread.
#include "paddock.h"

namespace paddock {

using zeviz::call_method;
using zeviz::guarded;
using zeviz::truth;

py::object icon_view_in(py::handle self, py::handle window) {
  return call_method(self.attr(N.user32), N.FindWindowExW, window, py::none(), N.SHELLDLL_DefView,
                     py::none());
}

// def desktop_host(self):
//     try:
//         progman = self.user32.FindWindowW("Progman", None)
//         if progman and self.user32.FindWindowExW(progman, None, "SHELLDLL_DefView", None):
//             return progman
//         found = [progman or 0]
//         def _cb(h, lparam): ...
//         self.user32.EnumWindows(self.ENUMPROC(_cb), 0)
//         return found[0]
//     except Exception:
//         return 0
py::object desktop_host(py::handle self) {
  return guarded([&]() -> py::object {
    py::object progman = call_method(self.attr(N.user32), N.FindWindowW, N.Progman, py::none());
    if (truth(progman) && truth(icon_view_in(self, progman))) return progman;
    zeviz::Scope scope = M.make_scope(kDesktopHostScope);
    scope.set(DesktopHostScope::self, self);
    py::list found;
    found.append(truth(progman) ? progman : N.zero.object());
    scope.set(DesktopHostScope::found, found);
    py::object _cb = M.make_inner(kDesktopHostCallback, scope);
    call_method(self.attr(N.user32), N.EnumWindows, call_method(self, N.ENUMPROC, _cb), N.zero);
    return found[0];
  }, [] { return N.zero.object(); });
}

//         def _cb(h, lparam):
//             if self.user32.FindWindowExW(h, None, "SHELLDLL_DefView", None):
//                 found[0] = h
//                 return False
//             return True
py::object desktop_host_cb(zeviz::Scope& scope, py::handle h, py::handle) {
  if (truth(icon_view_in(scope.get(DesktopHostScope::self), h))) {
    scope.get(DesktopHostScope::found)[N.zero] = h;
    return zeviz::boolean(false);
  }
  return zeviz::boolean(true);
}

// def attach_to_desktop(self, hwnd, host=None):
//     if not hwnd: return False
//     try:
//         if not host:
//             host = self.desktop_host()
//             if not host: return False
//         self.user32.SetParent(hwnd, host)
//         if self.get_parent(hwnd) != host: return False
//         self._parented[hwnd] = host
//         self._input_attached.pop(hwnd, None)
//         return True
//     except Exception:
//         return False
py::object attach_to_desktop(py::handle self, py::handle hwnd, py::handle host_given) {
  if (!truth(hwnd)) return zeviz::boolean(false);
  return guarded([&] {
    py::object host = py::reinterpret_borrow<py::object>(host_given);
    if (!truth(host)) {
      host = call_method(self, N.desktop_host);
      if (!truth(host)) return zeviz::boolean(false);
    }
    call_method(self.attr(N.user32), N.SetParent, hwnd, host);
    if (zeviz::not_equal(call_method(self, N.get_parent, hwnd), host)) return zeviz::boolean(false);
    self.attr(N._parented)[hwnd] = host;
    call_method(self.attr(N._input_attached), N.pop, hwnd, py::none());
    return zeviz::boolean(true);
  }, [] { return zeviz::boolean(false); });
}

// def parent_ok(self, hwnd):
//     host = self._parented.get(hwnd)
//     if not host: return False
//     if not self.is_window(host): return False
//     return self.get_parent(hwnd) == host
py::object parent_ok(py::handle self, py::handle hwnd) {
  py::object host = call_method(self.attr(N._parented), N.get, hwnd);
  if (!truth(host)) return zeviz::boolean(false);
  if (!truth(call_method(self, N.is_window, host))) return zeviz::boolean(false);
  return zeviz::compare(call_method(self, N.get_parent, hwnd), host, Py_EQ);
}

// def attach_input_chain(self, hwnd):
//     if not hwnd: return False
//     try:
//         host = self._parented.get(hwnd)
//         if not host: return False
//         u = self.user32
//         tid_host = u.GetWindowThreadProcessId(host, None)
//         if not tid_host: return False
//         tids = {u.GetWindowThreadProcessId(hwnd, None)}
//         kids = []
//         def _cb(h, lparam): kids.append(h); return True
//         u.EnumChildWindows(hwnd, self.ENUMPROC(_cb), 0)
//         for ch in kids: tids.add(u.GetWindowThreadProcessId(ch, None))
//         tids.discard(tid_host); tids.discard(0)
//         done = self._input_attached.setdefault(hwnd, set())
//         for t in tids - done:
//             if u.AttachThreadInput(t, tid_host, True): done.add(t)
//         return True
//     except Exception:
//         return False
py::object attach_input_chain(py::handle self, py::handle hwnd) {
  if (!truth(hwnd)) return zeviz::boolean(false);
  return guarded([&] {
    py::object host = call_method(self.attr(N._parented), N.get, hwnd);
    if (!truth(host)) return zeviz::boolean(false);
    py::object u = self.attr(N.user32);
    auto thread_of = [&](py::handle window) {
      return call_method(u, N.GetWindowThreadProcessId, window, py::none());
    };
    py::object tid_host = thread_of(host);
    if (!truth(tid_host)) return zeviz::boolean(false);
    py::set tids;
    tids.add(thread_of(hwnd));
    zeviz::Scope scope = M.make_scope(kAttachInputChainScope);
    py::list kids;
    scope.set(AttachInputChainScope::kids, kids);
    py::object _cb = M.make_inner(kAttachInputChainCallback, scope);
    call_method(u, N.EnumChildWindows, hwnd, call_method(self, N.ENUMPROC, _cb), N.zero);
    for (py::handle ch : kids) tids.add(thread_of(ch));
    call_method(tids, N.discard, tid_host);
    call_method(tids, N.discard, N.zero);
    py::object done = call_method(self.attr(N._input_attached), N.setdefault, hwnd, py::set());
    for (py::handle t : zeviz::subtract(tids, done)) {
      if (truth(call_method(u, N.AttachThreadInput, t, tid_host, zeviz::boolean(true)))) {
        call_method(done, N.add, t);
      }
    }
    return zeviz::boolean(true);
  }, [] { return zeviz::boolean(false); });
}

//         def _cb(h, lparam):
//             kids.append(h)
//             return True
py::object attach_input_chain_cb(zeviz::Scope& scope, py::handle h, py::handle) {
  call_method(scope.get(AttachInputChainScope::kids), N.append, h);
  return zeviz::boolean(true);
}

}  // namespace paddock
