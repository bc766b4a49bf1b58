// The glyphsmith module: its constants, the class Glyphsmith and its methods in source order.
#include "glyphsmith.h"

namespace glyphsmith {

// The names and constants the methods share, such as the attribute names handed to call_method. It
// is defined ahead of M in the same source file, so it is constructed first and outlives M, whose
// tables hold its address.
Constants N;

namespace {

using zeviz::method;

// import os, io, base64, hashlib, threading, ctypes
// from ctypes import wintypes
// from PIL import Image, ImageDraw
// class Glyphsmith: ...
void body(zeviz::Module& m) {
  // Each import binds a name among the module's globals, and the methods look it up there at each
  // use, as in M.global(N.ctypes). Dropping one here therefore shows only when a method that needs
  // it runs.
  m.import(N.os);
  m.import(N.io);
  m.import(N.base64);
  m.import(N.hashlib);
  m.import(N.threading);
  m.import(N.ctypes);
  // Importing ctypes alone does not load its wintypes submodule, and extract_jumbo reads wintypes
  // as a global of its own for HICON and ULONG.
  m.import_from(N.ctypes, N.wintypes);
  m.import_from(N.PIL, N.Image);
  m.import_from(N.PIL, N.ImageDraw);
  // Methods read these through self, so a value set on a subclass or an instance takes precedence.
  // CACHE_VERSION is the first field of the cache key: changing it makes every earlier cache file
  // go unmatched, while a change in drawing without it keeps serving the old pictures. SHGFI_ICON
  // and SHGFI_LARGEICON are joined by a bitwise or, 0x100 | 0 = 0x100.
  m.define_class(N.Glyphsmith, {
      {"CACHE_VERSION", 0, &N.v4},
      {"ICON_PX", 96},
      {"SIZES", 0, &N.sizes},
      {"SHGFI_ICON", 0x100},
      {"SHGFI_LARGEICON", 0},
      {"SHGFI_SYSICONINDEX", 0x4000},
      {"FILE_ATTRIBUTE_NORMAL", 0x80},
      {"DIB_RGB_COLORS", 0},
      {"SHIL_JUMBO", 4},
      {"ILD_TRANSPARENT", 1},
  });
}

}  // namespace

// The methods call one another by Python attribute lookup on self, so the names here must agree
// with those used at the calls. A mismatch compiles, and inside get_data_uri the resulting error
// only turns into a fallback icon. A static entry has no self: _nonblank is called through self
// yet receives the image alone. The nested functions form a separate group, from which
// hicon_to_image fetches its lambda through M.make_inner.
zeviz::Module M({
    "glyphsmith",
    "model.zeviz_model.glyphsmith",
    "model/zeviz_model/glyphsmith",
    &N,
    {
        method<&init>("Glyphsmith.__init__", {"self", "cache_dir"}, {}, {nullptr}),
        method<&define_structs>("Glyphsmith._define_structs", {"self"},
                                {"GUID", "SHFILEINFOW", "ICONINFO", "BITMAP", "BITMAPINFOHEADER",
                                 "BITMAPINFO"},
                                {nullptr}),
        method<&define_protos>("Glyphsmith._define_protos", {"self"}, {}, {nullptr}),
        method<&pick_size>("Glyphsmith.pick_size", {"self", "needed"}, {"s"}, {nullptr}),
        method<&com_init>("Glyphsmith._com_init", {"self"}, {}, {nullptr}),
        method<&get_data_uri>("Glyphsmith.get_data_uri", {"self", "path", "px"},
                              {"norm", "mtime", "key", "disk", "uri", "img", "png", "f"}, {&N.defaults_none}),
        method<&extract_image>("Glyphsmith._extract_image", {"self", "path"}, {"img", "img2"}),
        zeviz::static_method<&nonblank>("Glyphsmith._nonblank", {"img"}, {"_", "hi"}),
        method<&extract_jumbo>("Glyphsmith._extract_jumbo", {"self", "path"},
                               {"shfi", "res", "piml", "hr", "vtbl", "GetIcon", "hicon", "Release"}),
        method<&extract_shgfi_large>("Glyphsmith._extract_shgfi_large", {"self", "path"}, {"shfi", "res"}),
        method<&extract_url_icon>("Glyphsmith._extract_url_icon", {"self", "path"},
                                  {"icon_file", "idx", "f", "line", "s", "low"}),
        method<&extract_from_iconfile>("Glyphsmith._extract_from_iconfile", {"self", "icon_file", "idx"},
                                       {"im", "sizes", "big", "large", "n"}),
        method<&hicon_to_image>("Glyphsmith._hicon_to_image", {"self", "hicon"},
                                {"ii", "hbm_color", "hbm_mask", "hdc", "memdc", "bm", "w", "h", "color", "img",
                                 "_", "amax", "mask", "m", "obj"},
                                {nullptr}),
        method<&read_dib>("Glyphsmith._read_dib", {"self", "memdc", "hbm", "w", "h"}, {"bmi", "buf", "got"},
                          {nullptr}),
        method<&finalize>("Glyphsmith._finalize", {"self", "img", "px"},
                          {"bbox", "full", "edge", "std", "w", "h", "s", "canvas", "genexpr"}, {&N.defaults_none}),
        zeviz::static_method<&image_to_png_bytes>("Glyphsmith._image_to_png_bytes", {"img"}, {"bio"}),
        zeviz::static_method<&png_file_to_uri>("Glyphsmith._png_file_to_uri", {"path"}, {"f"}),
        method<&fallback>("Glyphsmith._fallback", {"self", "kind", "px"},
                          {"colors", "c", "img", "d", "pad", "png", "uri"}, {&N.defaults_none}),
    },
    {
        zeviz::lambda_function<&hicon_to_image_lambda1>("Glyphsmith._hicon_to_image.<locals>.<lambda>",
                                                        "Glyphsmith._hicon_to_image.lambda1", "lambda1", {"v"},
                                                        {nullptr}),
        zeviz::inner_function<&finalize_genexpr>("Glyphsmith._finalize.<locals>.genexpr",
                                                 "Glyphsmith._finalize.genexpr", {".0"}, {"v"}),
        zeviz::lambda_function<&iconfile_lambda>("Glyphsmith._extract_from_iconfile.<locals>.<lambda>",
                                                 "Glyphsmith._extract_from_iconfile.lambda", "lambda", {"s"}),
    },
    {
        {"Glyphsmith._finalize", {"edge"}},
    },
    &body,
});

}  // namespace glyphsmith

// Python finds this function by its name, so the part after PyInit_ has to equal the module's
// name, and it stands outside the namespace. M is already constructed by then, when the library is
// loaded.
PyMODINIT_FUNC PyInit_glyphsmith(void) { return glyphsmith::M.init(); }
