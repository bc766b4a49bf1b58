// An icon handle to an RGBA picture at the icon's own size: its colour bitmap read as 32-bit
// pixels, with the alpha of the bitmap itself or, where that carries none, of the icon's mask.
#include "glyphsmith.h"

namespace glyphsmith {

using zeviz::call_method;
using zeviz::truth;

namespace {

// Image.frombytes("RGBA", (w, h), bytes(buf), "raw", "BGRA", 0, 1)
py::object picture_from(py::handle buf, py::handle w, py::handle h) {
  py::object data = owned(PyBytes_FromObject(buf.ptr()));
  py::object size = owned(PyTuple_Pack(2, w.ptr(), h.ptr()));
  return call_method(M.global(N.Image), N.frombytes, N.RGBA, size, data, N.raw, N.BGRA, N.zero, N.one);
}

bool at_most_zero(py::handle value) {
  return zeviz::holds(value, N.zero, Py_LE);
}

}  // namespace

// def _hicon_to_image(self, hicon):
//     ii = self.ICONINFO()
//     if not self.user32.GetIconInfo(hicon, ctypes.byref(ii)):
//         return None
//     hbm_color = ii.hbmColor
//     hbm_mask = ii.hbmMask
//     hdc = self.user32.GetDC(0)
//     memdc = self.gdi32.CreateCompatibleDC(hdc)
//     try:
//         bm = self.BITMAP()
//         self.gdi32.GetObjectW(hbm_color, ctypes.sizeof(bm), ctypes.byref(bm))
//         w, h = int(bm.bmWidth), int(bm.bmHeight)
//         if w <= 0 or h <= 0:
//             return None
//         color = self._read_dib(memdc, hbm_color, w, h)
//         if color is None:
//             return None
//         img = Image.frombytes("RGBA", (w, h), bytes(color), "raw", "BGRA", 0, 1)
//         _, amax = img.getchannel("A").getextrema()
//         if amax == 0:
//             mask = self._read_dib(memdc, hbm_mask, w, h) if hbm_mask else None
//             if mask is None:
//                 img.putalpha(255)
//             else:
//                 m = Image.frombytes("RGBA", (w, h), bytes(mask), "raw", "BGRA", 0, 1)
//                 m = m.convert("L").point(lambda v: 0 if v > 127 else 255)
//                 img.putalpha(m)
//         return img
//     finally:
//         for obj in (hbm_color, hbm_mask):
//             if obj:
//                 try: self.gdi32.DeleteObject(obj)
//                 except Exception: pass
//         try: self.gdi32.DeleteDC(memdc)
//         except Exception: pass
//         try: self.user32.ReleaseDC(0, hdc)
//         except Exception: pass
py::object hicon_to_image(py::handle self, py::handle hicon) {
  py::object ii = call_method(self, N.ICONINFO);
  py::object user32 = self.attr(N.user32);
  if (!truth(call_method(user32, N.GetIconInfo, hicon, call_method(M.global(N.ctypes), N.byref, ii)))) {
    return py::none();
  }
  py::object hbm_color = ii.attr(N.hbmColor);
  py::object hbm_mask = ii.attr(N.hbmMask);
  py::object hdc = call_method(self.attr(N.user32), N.GetDC, N.zero);
  py::object memdc = call_method(self.attr(N.gdi32), N.CreateCompatibleDC, hdc);
  // The locals of the try block, held as the method's frame holds them: past the clean-up.
  py::object bm, w, h, color, amax, mask, m;
  return zeviz::with_cleanup(
      [&]() -> py::object {
        bm = call_method(self, N.BITMAP);
        py::object gdi32 = self.attr(N.gdi32);
        py::object size = call_method(M.global(N.ctypes), N.sizeof_, bm);
        call_method(gdi32, N.GetObjectW, hbm_color, size, call_method(M.global(N.ctypes), N.byref, bm));
        w = zeviz::integer(bm.attr(N.bmWidth));
        h = zeviz::integer(bm.attr(N.bmHeight));
        if (at_most_zero(w) || at_most_zero(h)) return py::none();
        color = call_method(self, N._read_dib, memdc, hbm_color, w, h);
        if (color.is_none()) return py::none();
        py::object img = picture_from(color, w, h);
        amax = zeviz::unpack<2>(call_method(call_method(img, N.getchannel, N.A), N.getextrema))[1];
        if (zeviz::equal(amax, N.zero)) {
          mask = truth(hbm_mask) ? call_method(self, N._read_dib, memdc, hbm_mask, w, h) : py::object(py::none());
          if (mask.is_none()) {
            call_method(img, N.putalpha, N.n255);
          } else {
            m = picture_from(mask, w, h);
            m = call_method(call_method(m, N.convert, N.L), N.point, M.make_inner(kHiconToImageLambda1));
            call_method(img, N.putalpha, m);
          }
        }
        return img;
      },
      [&] {
        for (py::handle obj : {py::handle(hbm_color), py::handle(hbm_mask)}) {
          if (truth(obj)) zeviz::quietly([&] { call_method(self.attr(N.gdi32), N.DeleteObject, obj); });
        }
        zeviz::quietly([&] { call_method(self.attr(N.gdi32), N.DeleteDC, memdc); });
        zeviz::quietly([&] { call_method(self.attr(N.user32), N.ReleaseDC, N.zero, hdc); });
      });
}

// lambda v: 0 if v > 127 else 255
py::object hicon_to_image_lambda1(py::handle v) {
  const bool light = zeviz::holds(v, N.n127, Py_GT);
  return (light ? N.zero : N.n255).object();
}

// def _read_dib(self, memdc, hbm, w, h):
//     bmi = self.BITMAPINFO()
//     bmi.bmiHeader.biSize = ctypes.sizeof(self.BITMAPINFOHEADER)
//     bmi.bmiHeader.biWidth = w
//     bmi.bmiHeader.biHeight = -h
//     bmi.bmiHeader.biPlanes = 1
//     bmi.bmiHeader.biBitCount = 32
//     bmi.bmiHeader.biCompression = 0
//     buf = (ctypes.c_ubyte * (w * h * 4))()
//     got = self.gdi32.GetDIBits(memdc, hbm, 0, h, buf, ctypes.byref(bmi), self.DIB_RGB_COLORS)
//     return buf if got else None
py::object read_dib(py::handle self, py::handle memdc, py::handle hbm, py::handle w, py::handle h) {
  py::object bmi = call_method(self, N.BITMAPINFO);
  bmi.attr(N.bmiHeader).attr(N.biSize) = call_method(M.global(N.ctypes), N.sizeof_, self.attr(N.BITMAPINFOHEADER));
  bmi.attr(N.bmiHeader).attr(N.biWidth) = w;
  bmi.attr(N.bmiHeader).attr(N.biHeight) = zeviz::negative(h);
  bmi.attr(N.bmiHeader).attr(N.biPlanes) = N.one;
  bmi.attr(N.bmiHeader).attr(N.biBitCount) = N.n32;
  bmi.attr(N.bmiHeader).attr(N.biCompression) = N.zero;
  py::object count = zeviz::multiply(zeviz::multiply(w, h), N.four);
  py::object buf = zeviz::call(zeviz::multiply(M.global(N.ctypes).attr(N.c_ubyte), count));
  py::object gdi32 = self.attr(N.gdi32);
  py::object got = call_method(gdi32, N.GetDIBits, memdc, hbm, N.zero, h, buf,
                               call_method(M.global(N.ctypes), N.byref, bmi), self.attr(N.DIB_RGB_COLORS));
  return truth(got) ? buf : py::object(py::none());
}

}  // namespace glyphsmith
