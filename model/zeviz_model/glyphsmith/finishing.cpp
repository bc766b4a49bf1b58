// The last steps of an icon request: a picture made square at the wanted edge length, its PNG
// bytes, the data URI of a cache file, and the coloured placeholders.
#include "generator.h"
#include "glyphsmith.h"

namespace glyphsmith {

using zeviz::call_method;
using zeviz::floor_divide;
using zeviz::holds;
using zeviz::subtract;
using zeviz::truth;
using zeviz::tuple_of;

namespace {

py::object max_of(py::handle a, py::handle b) { return zeviz::call(N.max, a, b); }
py::object max_of(py::handle sequence) { return zeviz::call(N.max, sequence); }

// if v >= edge: yield v
bool genexpr_step(const zeviz::Scope& scope, py::handle v, py::object& out) {
  if (!holds(v, scope.get(FinalizeScope::edge), Py_GE)) return false;
  out = py::reinterpret_borrow<py::object>(v);
  return true;
}

}  // namespace

// px = int(px or self.ICON_PX)
py::object edge_length(py::handle self, py::handle px) {
  return zeviz::integer(zeviz::either(px, [&] { return py::object(self.attr(N.ICON_PX)); }));
}

// "data:image/png;base64," + base64.b64encode(png).decode("ascii")
py::object data_uri(py::handle png) {
  py::object text = call_method(call_method(M.global(N.base64), N.b64encode, png), N.decode, N.ascii);
  return zeviz::add(N.data_uri_prefix, text);
}

// def _finalize(self, img, px=None):
//     px = int(px or self.ICON_PX)
//     if img is None:
//         return None
//     try:
//         if img.mode != "RGBA":
//             img = img.convert("RGBA")
//         try:
//             bbox = img.getchannel("A").getbbox()
//             full = max(img.size)
//             if bbox and max(bbox[2], bbox[3]) <= full * 0.55:
//                 edge = max(bbox[2], bbox[3])
//                 std = next((v for v in (16, 24, 32, 48, 64, 96, 128) if v >= edge), edge)
//                 img = img.crop((0, 0, std, std))
//         except Exception:
//             pass
//         w, h = img.size
//         if w <= 0 or h <= 0:
//             return None
//         if w != h:
//             s = max(w, h)
//             canvas = Image.new("RGBA", (s, s), (0, 0, 0, 0))
//             canvas.paste(img, ((s - w) // 2, (s - h) // 2))
//             img = canvas
//         if img.size != (px, px):
//             img = img.resize((px, px), Image.LANCZOS)
//         return img
//     except Exception:
//         return img
py::object finalize(py::handle self, py::handle img_in, py::handle px_in) {
  py::object px = edge_length(self, px_in);
  if (img_in.is_none()) return py::none();
  py::object img = py::reinterpret_borrow<py::object>(img_in);
  return zeviz::guarded(
      [&]() -> py::object {
        if (holds(img.attr(N.mode), N.RGBA, Py_NE)) img = call_method(img, N.convert, N.RGBA);
        zeviz::guarded(
            [&] {
              py::object bbox = call_method(call_method(img, N.getchannel, N.A), N.getbbox);
              py::object full = max_of(img.attr(N.size));
              if (truth(bbox)) {
                py::object reach = max_of(bbox[N.two.object()], bbox[N.n3.object()]);
                if (holds(reach, zeviz::multiply(full, N.crop_ratio), Py_LE)) {
                  zeviz::Scope scope = M.make_scope(kFinalizeScope);
                  scope.set(FinalizeScope::edge, reach);
                  py::object genexpr = zeviz::call(M.make_inner(kFinalizeGenexpr, scope), N.standard_crops);
                  PyObject* first = PyIter_Next(genexpr.ptr());
                  if (!first && PyErr_Occurred()) throw py::error_already_set();
                  py::object std = first ? py::reinterpret_steal<py::object>(first)
                                         : py::reinterpret_borrow<py::object>(scope.get(FinalizeScope::edge));
                  img = call_method(img, N.crop, tuple_of(N.zero, N.zero, std, std));
                }
              }
              return 0;
            },
            0);
        auto [w, h] = zeviz::unpack<2>(img.attr(N.size));
        if (holds(w, N.zero, Py_LE) || holds(h, N.zero, Py_LE)) return py::none();
        if (holds(w, h, Py_NE)) {
          py::object s = max_of(w, h);
          py::object canvas = call_method(M.global(N.Image), N.new_, N.RGBA, tuple_of(s, s), N.transparent);
          call_method(canvas, N.paste, img,
                      tuple_of(floor_divide(subtract(s, w), N.two), floor_divide(subtract(s, h), N.two)));
          img = canvas;
        }
        py::object square = tuple_of(px, px);
        if (holds(img.attr(N.size), square, Py_NE)) {
          img = call_method(img, N.resize, square, M.global(N.Image).attr(N.LANCZOS));
        }
        return img;
      },
      [&] { return img; });
}

// (v for v in <source> if v >= edge), made with the source's iterator as CPython does.
py::object finalize_genexpr(zeviz::Scope& scope, py::handle source) {
  return zeviz::make_generator(M, "genexpr", source, scope, &genexpr_step);
}

// @staticmethod
// def _image_to_png_bytes(img):
//     bio = io.BytesIO()
//     img.save(bio, format="PNG")
//     return bio.getvalue()
py::object image_to_png_bytes(py::handle img) {
  py::object bio = call_method(M.global(N.io), N.BytesIO);
  call_method(img, N.save, bio, zeviz::keyword(N.format, N.PNG));
  return call_method(bio, N.getvalue);
}

// @staticmethod
// def _png_file_to_uri(path):
//     try:
//         with open(path, "rb") as f:
//             return "data:image/png;base64," + base64.b64encode(f.read()).decode("ascii")
//     except Exception:
//         return ""
py::object png_file_to_uri(py::handle path) {
  return zeviz::guarded(
      [&]() -> py::object {
        py::object f = zeviz::call(N.open, path, N.rb);
        py::object data = zeviz::with_cleanup([&]() -> py::object { return call_method(f, N.read); },
                                              [&] { call_method(f, N.close); });
        return data_uri(data);
      },
      [] { return py::object(py::str("")); });
}

// def _fallback(self, kind, px=None):
//     px = int(px or self.ICON_PX)
//     if (kind, px) in self._fallback_cache:
//         return self._fallback_cache[(kind, px)]
//     colors = {"folder": (79, 140, 255), "app": (168, 119, 255), "missing": (255, 94, 108),
//               "file": (140, 147, 163)}
//     c = colors.get(kind, colors["file"])
//     img = Image.new("RGBA", (px, px), (0, 0, 0, 0))
//     d = ImageDraw.Draw(img)
//     pad = px // 10
//     d.rounded_rectangle([pad, pad, px - pad, px - pad], radius=px // 6, fill=(c[0], c[1], c[2], 230))
//     png = self._image_to_png_bytes(img)
//     uri = "data:image/png;base64," + base64.b64encode(png).decode("ascii")
//     self._fallback_cache[(kind, px)] = uri
//     return uri
py::object fallback(py::handle self, py::handle kind, py::handle px_in) {
  py::object px = edge_length(self, px_in);
  py::object key = tuple_of(kind, px);
  if (zeviz::contains(self.attr(N._fallback_cache), key)) return self.attr(N._fallback_cache)[key];
  py::dict colors;
  colors[N.folder] = N.folder_rgb;
  colors[N.app] = N.app_rgb;
  colors[N.missing] = N.missing_rgb;
  colors[N.file] = N.file_rgb;
  py::object c = call_method(colors, N.get, kind, colors[N.file]);
  py::object img = call_method(M.global(N.Image), N.new_, N.RGBA, tuple_of(px, px), N.transparent);
  py::object d = call_method(M.global(N.ImageDraw), N.Draw, img);
  py::object pad = floor_divide(px, N.n10);
  py::object far = subtract(px, pad);
  py::list corners;
  for (py::handle v : {py::handle(pad), py::handle(pad), py::handle(far), py::handle(far)}) corners.append(v);
  call_method(d, N.rounded_rectangle, corners, zeviz::keyword(N.radius, floor_divide(px, N.n6)),
              zeviz::keyword(N.fill, tuple_of(c[N.zero.object()], c[N.one.object()], c[N.two.object()], N.n230)));
  py::object png = call_method(self, N._image_to_png_bytes, img);
  py::object uri = data_uri(png);
  self.attr(N._fallback_cache)[tuple_of(kind, px)] = uri;
  return uri;
}

}  // namespace glyphsmith
