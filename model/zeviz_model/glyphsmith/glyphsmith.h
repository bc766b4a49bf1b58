// What the areas of glyphsmith share: the module's constants and its frame.
#pragma once

#include "frame.h"
#include "win/declarations.h"

namespace glyphsmith {

// Gives the icon code one table of Python constants, N, one module frame, M, and the prototypes by
// which its source files reach each other. The functions work on Python objects: they look up
// attributes and call methods with the names in N, and fetch imported modules such as Image or io
// through M. Some steps call a sibling through self rather than directly, as extract_url_icon does
// with _extract_from_iconfile, so an override on the Python side takes effect. State shared
// between requests, such as _fallback_cache, lives on the Python instance, not here.
struct Constants;
extern Constants N;

// Where a member's name cannot equal its text, or is already taken, the text is given separately:
// new_ avoids a C++ keyword, and sizes_ and open_ leave sizes and open to a tuple and a builtin.
struct Constants : zeviz::ConstantTable {
  // imported modules and what is read of them
  // keyword arguments: open, os.makedirs, max, save, rounded_rectangle
  ZEVIZ_NAME(encoding);
  ZEVIZ_NAME(errors);
  ZEVIZ_NAME(exist_ok);
  ZEVIZ_NAME(fill);
  ZEVIZ_NAME(format);
  ZEVIZ_NAME(key);
  ZEVIZ_NAME(radius);
  ZEVIZ_NAME(os);
  ZEVIZ_NAME(io);
  ZEVIZ_NAME(base64);
  ZEVIZ_NAME(hashlib);
  ZEVIZ_NAME(threading);
  ZEVIZ_NAME(ctypes);
  ZEVIZ_NAME(wintypes);
  ZEVIZ_NAME(PIL);
  ZEVIZ_NAME(Image);
  ZEVIZ_NAME(ImageDraw);
  ZEVIZ_NAME(makedirs);
  ZEVIZ_NAME(local);
  ZEVIZ_NAME(Structure);
  ZEVIZ_NAME(POINTER);
  ZEVIZ_NAME(byref);
  ZEVIZ_TEXT(sizeof_, "sizeof");
  ZEVIZ_NAME(c_int);
  ZEVIZ_NAME(c_size_t);
  ZEVIZ_NAME(c_void_p);
  ZEVIZ_NAME(c_wchar);
  ZEVIZ_NAME(c_ubyte);
  ZEVIZ_NAME(BOOL);
  ZEVIZ_NAME(UINT);
  ZEVIZ_NAME(DWORD);
  ZEVIZ_NAME(WORD);
  ZEVIZ_NAME(LONG);
  ZEVIZ_NAME(LPCWSTR);
  ZEVIZ_NAME(LPVOID);
  ZEVIZ_NAME(HWND);
  ZEVIZ_NAME(HDC);
  ZEVIZ_NAME(HICON);
  ZEVIZ_NAME(HBITMAP);
  ZEVIZ_NAME(HGDIOBJ);
  ZEVIZ_NAME(_fields_);

  // the class, its constants and its instance attributes
  ZEVIZ_NAME(Glyphsmith);
  ZEVIZ_NAME(CACHE_VERSION);
  // Stands in for px when the caller passes None or 0, because edge_length tests truth and not
  // just None.
  ZEVIZ_NAME(ICON_PX);
  ZEVIZ_NAME(SIZES);
  ZEVIZ_NAME(DIB_RGB_COLORS);
  ZEVIZ_NAME(cache_dir);
  ZEVIZ_NAME(_mem);
  // Maps (kind, px) to a finished data URI. The px in the key is already resolved, so None and an
  // explicit ICON_PX share one entry.
  ZEVIZ_NAME(_fallback_cache);
  ZEVIZ_NAME(_tls);
  ZEVIZ_NAME(user32);
  ZEVIZ_NAME(shell32);
  ZEVIZ_NAME(gdi32);
  ZEVIZ_NAME(IID_IImageList);
  ZEVIZ_NAME(_define_structs);
  ZEVIZ_NAME(_define_protos);

  // the records and their fields
  ZEVIZ_NAME(GUID);
  ZEVIZ_NAME(SHFILEINFOW);
  ZEVIZ_NAME(ICONINFO);
  ZEVIZ_NAME(BITMAP);
  ZEVIZ_NAME(BITMAPINFOHEADER);
  ZEVIZ_NAME(BITMAPINFO);
  ZEVIZ_NAME(hIcon);
  ZEVIZ_NAME(iIcon);
  ZEVIZ_NAME(dwAttributes);
  ZEVIZ_NAME(szDisplayName);
  ZEVIZ_NAME(szTypeName);
  ZEVIZ_NAME(fIcon);
  ZEVIZ_NAME(xHotspot);
  ZEVIZ_NAME(yHotspot);
  ZEVIZ_NAME(hbmMask);
  ZEVIZ_NAME(hbmColor);
  ZEVIZ_NAME(bmType);
  ZEVIZ_NAME(bmWidth);
  ZEVIZ_NAME(bmHeight);
  ZEVIZ_NAME(bmWidthBytes);
  ZEVIZ_NAME(bmPlanes);
  ZEVIZ_NAME(bmBitsPixel);
  ZEVIZ_NAME(bmBits);
  ZEVIZ_NAME(biSize);
  ZEVIZ_NAME(biWidth);
  ZEVIZ_NAME(biHeight);
  ZEVIZ_NAME(biPlanes);
  ZEVIZ_NAME(biBitCount);
  ZEVIZ_NAME(biCompression);
  ZEVIZ_NAME(biSizeImage);
  ZEVIZ_NAME(biXPelsPerMeter);
  ZEVIZ_NAME(biYPelsPerMeter);
  ZEVIZ_NAME(biClrUsed);
  ZEVIZ_NAME(biClrImportant);
  ZEVIZ_NAME(bmiHeader);
  ZEVIZ_NAME(bmiColors);

  // system functions
  ZEVIZ_NAME(SHGetFileInfoW);
  ZEVIZ_NAME(SHGetImageList);
  // Called with a count of 1 and None for the small icons. A result of 0 or a null handle ends in
  // None before there is anything to destroy.
  ZEVIZ_NAME(ExtractIconExW);
  ZEVIZ_NAME(GetIconInfo);
  // Must follow _hicon_to_image, which still needs the handle. It runs even if that call raises,
  // and its own failure is swallowed so that it cannot replace the result.
  ZEVIZ_NAME(DestroyIcon);
  ZEVIZ_NAME(GetDC);
  ZEVIZ_NAME(ReleaseDC);
  ZEVIZ_NAME(CreateCompatibleDC);
  ZEVIZ_NAME(DeleteDC);
  ZEVIZ_NAME(DeleteObject);
  ZEVIZ_NAME(GetObjectW);
  ZEVIZ_NAME(GetDIBits);

  // pictures
  ZEVIZ_NAME(frombytes);
  ZEVIZ_NAME(getchannel);
  ZEVIZ_NAME(getextrema);
  ZEVIZ_NAME(putalpha);
  ZEVIZ_NAME(convert);
  ZEVIZ_NAME(point);
  ZEVIZ_NAME(mode);
  ZEVIZ_NAME(RGBA);
  ZEVIZ_NAME(BGRA);
  ZEVIZ_NAME(raw);
  ZEVIZ_NAME(A);
  ZEVIZ_NAME(L);
  ZEVIZ_NAME(_read_dib);
  ZEVIZ_NAME(_hicon_to_image);

  // Yields None for a fully transparent alpha channel, which skips the crop. Otherwise items 2 and
  // 3 are the right and bottom edges, measured from the top left corner.
  ZEVIZ_NAME(getbbox);
  ZEVIZ_NAME(size);
  ZEVIZ_NAME(crop);
  ZEVIZ_TEXT(new_, "new");
  ZEVIZ_NAME(paste);
  ZEVIZ_NAME(resize);
  ZEVIZ_NAME(LANCZOS);
  ZEVIZ_NAME(save);
  ZEVIZ_NAME(PNG);
  ZEVIZ_NAME(BytesIO);
  ZEVIZ_NAME(getvalue);
  ZEVIZ_NAME(b64encode);
  ZEVIZ_NAME(decode);
  ZEVIZ_NAME(ascii);
  ZEVIZ_NAME(read);
  ZEVIZ_NAME(close);
  ZEVIZ_NAME(rb);
  ZEVIZ_NAME(Draw);
  ZEVIZ_NAME(rounded_rectangle);
  ZEVIZ_NAME(folder);
  ZEVIZ_NAME(app);
  ZEVIZ_NAME(missing);
  ZEVIZ_NAME(file);
  // Looked up on self by fallback, not called as the C++ function.
  ZEVIZ_NAME(_image_to_png_bytes);
  ZEVIZ_TEXT(data_uri_prefix, "data:image/png;base64,");

  // the request
  ZEVIZ_NAME(normpath);
  ZEVIZ_NAME(normcase);
  ZEVIZ_NAME(abspath);
  ZEVIZ_NAME(exists);
  ZEVIZ_NAME(getmtime);
  ZEVIZ_NAME(isfile);
  ZEVIZ_NAME(isdir);
  ZEVIZ_NAME(join);
  ZEVIZ_NAME(getpid);
  ZEVIZ_NAME(get_ident);
  ZEVIZ_NAME(replace);
  ZEVIZ_NAME(remove);
  ZEVIZ_NAME(write);
  ZEVIZ_NAME(wb);
  ZEVIZ_NAME(md5);
  ZEVIZ_NAME(hexdigest);
  ZEVIZ_NAME(get);
  ZEVIZ_NAME(clear);
  ZEVIZ_NAME(lower);
  ZEVIZ_NAME(endswith);
  ZEVIZ_NAME(_com_init);
  ZEVIZ_NAME(_fallback);
  ZEVIZ_NAME(_png_file_to_uri);
  ZEVIZ_NAME(_finalize);
  ZEVIZ_NAME(_nonblank);
  ZEVIZ_NAME(_extract_image);
  ZEVIZ_NAME(_extract_url_icon);
  ZEVIZ_NAME(_extract_jumbo);
  ZEVIZ_NAME(_extract_shgfi_large);
  ZEVIZ_NAME(FILE_ATTRIBUTE_NORMAL);
  ZEVIZ_NAME(SHGFI_SYSICONINDEX);
  ZEVIZ_NAME(SHGFI_ICON);
  ZEVIZ_NAME(SHGFI_LARGEICON);
  ZEVIZ_NAME(SHIL_JUMBO);
  ZEVIZ_NAME(ILD_TRANSPARENT);
  ZEVIZ_NAME(WINFUNCTYPE);
  ZEVIZ_NAME(cast);
  ZEVIZ_NAME(contents);
  ZEVIZ_NAME(c_uint);
  ZEVIZ_NAME(ULONG);
  ZEVIZ_TEXT(bar, "|");
  ZEVIZ_TEXT(dot_png, ".png");
  ZEVIZ_TEXT(dot_url, ".url");
  ZEVIZ_INT(n16, 16);
  ZEVIZ_NAME(r);
  // The attribute behind Image.open; the member open is the builtin used for plain files.
  ZEVIZ_TEXT(open_, "open");
  ZEVIZ_NAME(strip);
  ZEVIZ_NAME(split);
  ZEVIZ_NAME(startswith);
  ZEVIZ_NAME(expandvars);
  ZEVIZ_NAME(ico);
  ZEVIZ_TEXT(sizes_, "sizes");
  ZEVIZ_NAME(getimage);
  ZEVIZ_NAME(_extract_from_iconfile);
  ZEVIZ_TEXT(utf_8, "utf-8");
  // Passed as errors= when a shortcut is read as UTF-8, so a stray byte becomes a replacement
  // character instead of ending the read.
  ZEVIZ_TEXT(replace_, "replace");
  // Split at most once, so a value may itself contain the sign: "IconFile=a=b.ico" gives
  // "a=b.ico".
  ZEVIZ_TEXT(equals, "=");
  // Must stay lower case, since it is matched against the lowered line; the value is cut from the
  // unlowered one. If the key repeats, the last line wins.
  ZEVIZ_TEXT(iconfile_key, "iconfile=");
  // A value that is not an integer sets the index back to 0 and reading goes on.
  ZEVIZ_TEXT(iconindex_key, "iconindex=");
  ZEVIZ_TEXT(dot_ico, ".ico");
  ZEVIZ_TEXT(dot, ".");
  ZEVIZ_NAME(tmp);
  ZEVIZ_NAME(dirname);
  ZEVIZ_TEXT(hexadecimal, "x");

  ZEVIZ_TEXT(v4, "v4");
  ZEVIZ_INT(two, 2);
  ZEVIZ_INT(n6, 6);
  // Divides px for the placeholder's margin: px 48 gives pad 4 and corners at 4 and 44. Below 10
  // the margin is 0.
  ZEVIZ_INT(n10, 10);
  ZEVIZ_INT(n230, 230);
  // Largest share of the longer side that the content may reach and still be cropped, limit
  // included. For a 256 pixel picture it is 140.8, so content reaching 140 is cropped and 141 is
  // not.
  ZEVIZ_FLOAT(crop_ratio, 0.55);
  ZEVIZ_INT(one, 1);
  ZEVIZ_INT(four, 4);
  ZEVIZ_INT(n32, 32);
  ZEVIZ_INT(n127, 127);
  ZEVIZ_INT(n255, 255);
  ZEVIZ_INT(zero, 0);
  ZEVIZ_INT(minus_one, -1);
  ZEVIZ_INT(n80, 80);
  ZEVIZ_INT(n260, 260);
  ZEVIZ_INT(n3, 3);
  ZEVIZ_INT(iid_image_list_data1, 0x46EB5926);
  ZEVIZ_INT(iid_image_list_data2, 0x582E);
  ZEVIZ_INT(iid_image_list_data3, 0x4017);

  // builtins the methods use
  ZEVIZ_BUILTIN(staticmethod);
  ZEVIZ_BUILTIN(open);
  ZEVIZ_BUILTIN(max);

  // constant tuples
  ZEVIZ_COMPOSITE(sizes, [] { return py::object(py::make_tuple(48, 64, 96, 128, 192, 256)); });
  ZEVIZ_COMPOSITE(iid_image_list_data4, [] {
    return py::object(py::make_tuple(0x9F, 0xDF, 0xE8, 0x99, 0x8D, 0xAA, 0x09, 0x50));
  });
  // Must stay ascending, because finalize takes the first value not below the content's reach: 40
  // gives 48. Past 128 the reach itself is used, so 130 stays 130.
  ZEVIZ_COMPOSITE(standard_crops, [] { return py::object(py::make_tuple(16, 24, 32, 48, 64, 96, 128)); });
  ZEVIZ_COMPOSITE(transparent, [] { return py::object(py::make_tuple(0, 0, 0, 0)); });
  ZEVIZ_COMPOSITE(folder_rgb, [] { return py::object(py::make_tuple(79, 140, 255)); });
  ZEVIZ_COMPOSITE(app_rgb, [] { return py::object(py::make_tuple(168, 119, 255)); });
  ZEVIZ_COMPOSITE(missing_rgb, [] { return py::object(py::make_tuple(255, 94, 108)); });
  // Also the colour for any kind that is not among the four keys.
  ZEVIZ_COMPOSITE(file_rgb, [] { return py::object(py::make_tuple(140, 147, 163)); });
  ZEVIZ_COMPOSITE(defaults_none, [] { return py::object(py::make_tuple(py::none())); });
};

extern zeviz::Module M;

// Passed to M.make_inner to choose the function. The values follow the order of listing, so an
// insertion shifts those after it.
enum InnerFunction : std::size_t { kHiconToImageLambda1, kFinalizeGenexpr, kIconfileLambda };

// Records of the variables that enclosing methods share with their inner functions.
enum ScopeKind : std::size_t { kFinalizeScope };
namespace FinalizeScope {
// Set before the generator is made, as each step compares against it. It is also the crop edge
// when the generator yields nothing.
enum : std::size_t { edge };
}

using zeviz::owned;

// What several areas share: px = int(px or self.ICON_PX); the data URI of PNG bytes
py::object edge_length(py::handle self, py::handle px);
py::object data_uri(py::handle png);

// construction, records, prototypes, size picking, COM start-up
py::object init(py::handle self, py::handle cache_dir);
py::object define_structs(py::handle self);
py::object define_protos(py::handle self);
py::object pick_size(py::handle self, py::handle needed);
py::object com_init(py::handle self);

// icon handles to pictures
py::object hicon_to_image(py::handle self, py::handle hicon);
py::object hicon_to_image_lambda1(py::handle v);
py::object read_dib(py::handle self, py::handle memdc, py::handle hbm, py::handle w, py::handle h);

// the request pipeline
py::object get_data_uri(py::handle self, py::handle path, py::handle px);
py::object extract_image(py::handle self, py::handle path);
py::object nonblank(py::handle img);

// internet shortcuts and icon files
py::object extract_url_icon(py::handle self, py::handle path);
// For ".ico", in any case, Pillow supplies the largest picture and idx is ignored; if that fails,
// the path goes on to ExtractIconExW with idx. Failure there gives None.
py::object extract_from_iconfile(py::handle self, py::handle icon_file, py::handle idx);
// Ranks sizes by area: (48, 48) scores 2304 and (256, 256) scores 65536.
py::object iconfile_lambda(py::handle s);

// the shell's icons
py::object extract_jumbo(py::handle self, py::handle path);
py::object extract_shgfi_large(py::handle self, py::handle path);

// finishing, PNG bytes, data URIs, placeholders
py::object finalize(py::handle self, py::handle img, py::handle px);
// Lazy: finalize pulls one item and drops the rest.
py::object finalize_genexpr(zeviz::Scope& scope, py::handle source);
py::object image_to_png_bytes(py::handle img);
// Any failure, from a missing file to a read error, gives an empty string rather than an
// exception.
py::object png_file_to_uri(py::handle path);
// Draws only on a cache miss. Unlike png_file_to_uri it catches nothing, so a drawing or encoding
// error reaches the caller and no entry is stored.
py::object fallback(py::handle self, py::handle kind, py::handle px);

}  // namespace glyphsmith
