// The clipboard: opening it with retries, blocks for it, and file lists with their drop effect.
#include "errand.h"

#include "win/drop_list.h"

namespace errand {

using zeviz::boolean;
using zeviz::call_method;
using zeviz::truth;
using zeviz::with_cleanup;

namespace {

// self.k32.GlobalFree(h), for a block that nobody owns.
void free_block(py::handle self, py::handle h) { call_method(self.attr(N.k32), N.GlobalFree, h); }

}  // namespace

// def _open_clip(self):
//     for _ in range(5):
//         if self.u32.OpenClipboard(None):
//             return True
//         time.sleep(0.02)
//     return False
py::object open_clip(py::handle self) {
  for (py::handle _ : zeviz::RangeLoop(N.range, N.clip_attempts)) {
    (void)_;
    if (truth(call_method(self.attr(N.u32), N.OpenClipboard, py::none()))) return boolean(true);
    call_method(M.global(N.time), N.sleep, N.clip_pause);
  }
  return boolean(false);
}

// def _alloc(self, data):
//     h = self.k32.GlobalAlloc(self.GHND, len(data))
//     if not h:
//         return None
//     p = self.k32.GlobalLock(h)
//     if not p:
//         self.k32.GlobalFree(h)
//         return None
//     try:
//         ctypes.memmove(p, data, len(data))
//     except BaseException:
//         self.k32.GlobalUnlock(h)
//         self.k32.GlobalFree(h)
//         raise
//     self.k32.GlobalUnlock(h)
//     return h
//
// A block that cannot be locked or filled has no owner: it is freed here.
py::object alloc(py::handle self, py::handle data) {
  py::object h = call_method(self.attr(N.k32), N.GlobalAlloc, self.attr(N.GHND), py::int_(py::len(data)));
  if (!truth(h)) return py::none();
  py::object p = call_method(self.attr(N.k32), N.GlobalLock, h);
  if (!truth(p)) {
    free_block(self, h);
    return py::none();
  }
  try {
    const zeviz::StopAtThreadEnd stop;
    call_method(M.global(N.ctypes), N.memmove, p, data, py::int_(py::len(data)));
  } catch (...) {
    call_method(self.attr(N.k32), N.GlobalUnlock, h);
    free_block(self, h);
    throw;
  }
  call_method(self.attr(N.k32), N.GlobalUnlock, h);
  return h;
}

// def copy_files(self, paths, cut=False):
//     paths = [os.path.abspath(p) for p in paths if p]
//     if not paths:
//         return False
//     filelist = ("\0".join(paths) + "\0\0").encode("utf-16-le")
//     header = struct.pack("<Iiiii", 20, 0, 0, 0, 1)
//     blob = header + filelist
//     if not self._open_clip():
//         return False
//     pending = None                      # a block made here that the clipboard has not taken
//     try:
//         try:
//             self.u32.EmptyClipboard()
//             h = pending = self._alloc(blob)
//             if not h or not self.u32.SetClipboardData(self.CF_HDROP, h):
//                 return False
//             pending = None
//             eff = struct.pack("<I", self.DROPEFFECT_MOVE if cut else self.DROPEFFECT_COPY)
//             he = pending = self._alloc(eff)
//             cf = self.u32.RegisterClipboardFormatW("Preferred DropEffect")
//             if he and cf and self.u32.SetClipboardData(cf, he):
//                 pending = None
//             return True
//         finally:
//             if pending:
//                 self.k32.GlobalFree(pending)
//     finally:
//         self.u32.CloseClipboard()
py::object copy_files(py::handle self, py::handle paths_arg, py::handle cut) {
  py::list paths;
  for (py::handle p : py::iter(paths_arg)) {
    if (truth(p)) paths.append(call_method(M.os_path(), N.abspath, p));
  }
  if (!truth(paths)) return boolean(false);
  py::object text = zeviz::add(call_method(N.nul, N.join, paths), N.two_nuls);
  py::object filelist = call_method(text, N.encode, N.utf_16_le);
  py::object header =
      call_method(M.global(N.struct_), N.pack, N.dropfiles_layout, N.dropfiles_size, N.zero, N.zero, N.zero, N.one);
  py::object blob = zeviz::add(header, filelist);
  if (!truth(call_method(self, N._open_clip))) return boolean(false);
  py::object pending = py::none();
  return with_cleanup(
      [&] {
        return with_cleanup(
            [&] {
              call_method(self.attr(N.u32), N.EmptyClipboard);
              py::object h = pending = call_method(self, N._alloc, blob);
              if (!truth(h) || !truth(call_method(self.attr(N.u32), N.SetClipboardData, self.attr(N.CF_HDROP), h))) {
                return boolean(false);
              }
              pending = py::none();
              py::object effect = truth(cut) ? self.attr(N.DROPEFFECT_MOVE) : self.attr(N.DROPEFFECT_COPY);
              py::object eff = call_method(M.global(N.struct_), N.pack, N.effect_layout, effect);
              py::object he = pending = call_method(self, N._alloc, eff);
              py::object cf = call_method(self.attr(N.u32), N.RegisterClipboardFormatW, N.Preferred_DropEffect);
              if (truth(he) && truth(cf) && truth(call_method(self.attr(N.u32), N.SetClipboardData, cf, he))) {
                pending = py::none();
              }
              return boolean(true);
            },
            [&] {
              if (truth(pending)) free_block(self, pending);
            });
      },
      [&] { call_method(self.attr(N.u32), N.CloseClipboard); });
}

// def paste_files(self):
//     if not self._open_clip():
//         return [], False
//     try:
//         paths = []
//         h = self.u32.GetClipboardData(self.CF_HDROP)
//         if h:
//             paths = drop_list_paths(self.s32.DragQueryFileW, ctypes.create_unicode_buffer, h)
//         is_cut = False
//         cf = self.u32.RegisterClipboardFormatW("Preferred DropEffect")
//         he = self.u32.GetClipboardData(cf)
//         if he:
//             p = self.k32.GlobalLock(he)
//             if p:
//                 try:
//                     if self.k32.GlobalSize(he) >= 4:
//                         eff = struct.unpack("<I", ctypes.string_at(p, 4))[0]
//                         is_cut = bool(eff & self.DROPEFFECT_MOVE) and not (eff & self.DROPEFFECT_COPY)
//                 finally:
//                     self.k32.GlobalUnlock(he)
//         return paths, is_cut
//     finally:
//         self.u32.CloseClipboard()
//
// Another program may have left a drop-effect block shorter than the four bytes of an effect;
// it is not read, and counts as no cut.
py::object paste_files(py::handle self) {
  if (!truth(call_method(self, N._open_clip))) return zeviz::tuple_of(py::list(), py::bool_(false));
  return with_cleanup(
      [&]() -> py::object {
        py::object paths = py::list();
        py::object h = call_method(self.attr(N.u32), N.GetClipboardData, self.attr(N.CF_HDROP));
        if (truth(h)) {
          paths = zeviz::drop_list_paths(self.attr(N.s32).attr(N.DragQueryFileW),
                                         M.global(N.ctypes).attr(N.create_unicode_buffer), h);
        }
        bool is_cut = false;
        py::object cf = call_method(self.attr(N.u32), N.RegisterClipboardFormatW, N.Preferred_DropEffect);
        py::object he = call_method(self.attr(N.u32), N.GetClipboardData, cf);
        if (truth(he)) {
          py::object p = call_method(self.attr(N.k32), N.GlobalLock, he);
          if (truth(p)) {
            with_cleanup(
                [&] {
                  py::object size = call_method(self.attr(N.k32), N.GlobalSize, he);
                  if (!zeviz::holds(size, N.four, Py_GE)) return;
                  py::object bytes = call_method(M.global(N.ctypes), N.string_at, p, N.four);
                  py::object eff = call_method(M.global(N.struct_), N.unpack, N.effect_layout, bytes)[N.zero];
                  is_cut = truth(zeviz::bit_and(eff, self.attr(N.DROPEFFECT_MOVE))) &&
                           !truth(zeviz::bit_and(eff, self.attr(N.DROPEFFECT_COPY)));
                },
                [&] { call_method(self.attr(N.k32), N.GlobalUnlock, he); });
          }
        }
        return zeviz::tuple_of(paths, zeviz::boolean(is_cut));
      },
      [&] { call_method(self.attr(N.u32), N.CloseClipboard); });
}

}  // namespace errand
