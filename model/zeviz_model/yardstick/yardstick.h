// What the areas of yardstick share: the module's constants and its frame.
#pragma once

#include "frame.h"
#include "win/declarations.h"

namespace yardstick {

// Gathers what the yardstick sources need from one another: a table of names, texts, numbers and
// small composite values, the slot numbers of shared variables, and the signatures of the
// functions behind the Python methods. The functions take borrowed handles and hand back a
// py::object that owns its reference. Constants are read through the object N and module state
// through the object M; both are declared here, so exactly one source file must define each. What
// monitors() shares with its callback and sort key travels in a zeviz::Scope, not in globals.
struct Constants;
// Declared ahead of the struct's body because the composite initialisers inside it read other
// members through N.
extern Constants N;

struct Constants : zeviz::ConstantTable {
  // the imported modules
  // keyword arguments: list.sort
  ZEVIZ_NAME(key);
  ZEVIZ_NAME(ctypes);
  ZEVIZ_NAME(os);
  ZEVIZ_NAME(threading);
  ZEVIZ_NAME(uuid);
  ZEVIZ_NAME(wintypes);

  // the foreign-function layer
  ZEVIZ_NAME(Structure);
  // ctypes does not keep a callback made from such a prototype alive for C code, so a reference
  // must be held for as long as Windows may call it.
  ZEVIZ_NAME(WINFUNCTYPE);
  ZEVIZ_NAME(POINTER);
  // ctypes fixes a structure's layout when this attribute is set, so field order and types must
  // match the Windows record.
  ZEVIZ_NAME(_fields_);
  ZEVIZ_NAME(c_longlong);
  ZEVIZ_NAME(local);
  ZEVIZ_NAME(USHORT);
  ZEVIZ_NAME(DWORD);
  ZEVIZ_NAME(LONG);
  ZEVIZ_NAME(BYTE);
  ZEVIZ_NAME(WCHAR);
  ZEVIZ_NAME(RECT);
  ZEVIZ_NAME(BOOL);
  ZEVIZ_NAME(HMONITOR);
  ZEVIZ_NAME(HDC);
  ZEVIZ_NAME(LPARAM);

  // the class, its records and what is read through the instance
  ZEVIZ_NAME(Yardstick);
  ZEVIZ_NAME(user32);
  ZEVIZ_NAME(_tls);
  ZEVIZ_NAME(GUID);
  ZEVIZ_NAME(VARIANT);
  ZEVIZ_NAME(MONITORINFO);
  ZEVIZ_NAME(LOGFONTW);
  ZEVIZ_NAME(MONITORENUMPROC);
  ZEVIZ_NAME(EnumDisplayMonitors);
  ZEVIZ_NAME(GetMonitorInfoW);
  ZEVIZ_NAME(_guid);
  ZEVIZ_NAME(CLSID_ShellWindows);
  ZEVIZ_NAME(IID_IShellWindows);
  ZEVIZ_NAME(IID_IServiceProvider);
  ZEVIZ_NAME(SID_STopLevelBrowser);
  ZEVIZ_NAME(IID_IShellBrowser);
  ZEVIZ_NAME(IID_IFolderView2);

  // record fields
  ZEVIZ_NAME(vt);
  ZEVIZ_NAME(r1);
  ZEVIZ_NAME(r2);
  ZEVIZ_NAME(r3);
  ZEVIZ_NAME(val);
  ZEVIZ_NAME(pad);
  // Windows requires the record's size in this field before GetMonitorInfoW is called; without it
  // the call fails.
  ZEVIZ_NAME(cbSize);
  ZEVIZ_NAME(rcMonitor);
  ZEVIZ_NAME(rcWork);
  ZEVIZ_NAME(dwFlags);
  // The sign carries meaning in a LOGFONT: -12 asks for characters 12 units high, +12 for a cell
  // of that height.
  ZEVIZ_NAME(lfHeight);
  ZEVIZ_NAME(lfWidth);
  ZEVIZ_NAME(lfEscapement);
  ZEVIZ_NAME(lfOrientation);
  ZEVIZ_NAME(lfWeight);
  ZEVIZ_NAME(lfItalic);
  ZEVIZ_NAME(lfUnderline);
  ZEVIZ_NAME(lfStrikeOut);
  ZEVIZ_NAME(lfCharSet);
  ZEVIZ_NAME(lfOutPrecision);
  ZEVIZ_NAME(lfClipPrecision);
  ZEVIZ_NAME(lfQuality);
  ZEVIZ_NAME(lfPitchAndFamily);
  ZEVIZ_NAME(lfFaceName);

  // The text_ prefix keeps the identifier's text apart from the member CLSID_ShellWindows, which
  // holds the attribute name.
  ZEVIZ_TEXT(text_CLSID_ShellWindows, "9BA05972-F6A8-11CF-A442-00A0C90A8F39");
  ZEVIZ_TEXT(text_IID_IShellWindows, "85CB6900-4D95-11CF-960C-0080C7F4EE85");
  ZEVIZ_TEXT(text_IID_IServiceProvider, "6D5140C1-7436-11CE-8034-00AA006009FA");
  ZEVIZ_TEXT(text_SID_STopLevelBrowser, "4C96BE40-915C-11CF-99D3-00AA004AE837");
  ZEVIZ_TEXT(text_IID_IShellBrowser, "000214E2-0000-0000-C000-000000000046");
  ZEVIZ_TEXT(text_IID_IFolderView2, "1AF3A467-214F-4298-908E-06B03E0B39F9");

  // metrics
  ZEVIZ_NAME(GetDpiForSystem);
  ZEVIZ_NAME(SystemParametersInfoForDpi);
  ZEVIZ_NAME(SPI_GETICONTITLELOGFONT);
  ZEVIZ_NAME(_com_init);
  ZEVIZ_NAME(_vcall);
  ZEVIZ_NAME(_release);
  ZEVIZ_NAME(windll);
  ZEVIZ_NAME(ole32);
  ZEVIZ_NAME(shcore);
  ZEVIZ_NAME(CoCreateInstance);
  ZEVIZ_NAME(c_void_p);
  ZEVIZ_NAME(c_int);
  ZEVIZ_NAME(c_uint);
  ZEVIZ_NAME(byref);
  // The trailing underscore is needed because sizeof is a C++ keyword; Python still sees the plain
  // name.
  ZEVIZ_TEXT(sizeof_, "sizeof");
  ZEVIZ_NAME(value);
  ZEVIZ_NAME(POINT);
  ZEVIZ_NAME(x);
  ZEVIZ_NAME(y);
  ZEVIZ_NAME(winreg);
  ZEVIZ_NAME(OpenKey);
  ZEVIZ_NAME(QueryValueEx);
  ZEVIZ_NAME(CloseKey);
  ZEVIZ_NAME(HKEY_CURRENT_USER);
  ZEVIZ_NAME(KEY_READ);
  ZEVIZ_NAME(DEFAULT_ICON);
  ZEVIZ_NAME(label_font);
  ZEVIZ_NAME(_folder_view_metrics);
  ZEVIZ_NAME(_registry_icon_size);
  ZEVIZ_NAME(system_dpi);
  ZEVIZ_NAME(size);
  ZEVIZ_NAME(cell_w);
  ZEVIZ_NAME(cell_h);
  ZEVIZ_NAME(font_px);
  ZEVIZ_NAME(font_family);
  ZEVIZ_NAME(font_weight);
  ZEVIZ_NAME(live);
  ZEVIZ_TEXT(icon_size_key, "Software\\Microsoft\\Windows\\Shell\\Bags\\1\\Desktop");
  ZEVIZ_TEXT(IconSize, "IconSize");
  ZEVIZ_TEXT(Segoe_UI, "Segoe UI");

  // monitors
  ZEVIZ_NAME(GetDpiForMonitor);
  ZEVIZ_NAME(GetSystemMetrics);
  ZEVIZ_NAME(MONITORINFOF_PRIMARY);
  ZEVIZ_NAME(sort);
  ZEVIZ_NAME(append);
  ZEVIZ_NAME(left);
  ZEVIZ_NAME(top);
  ZEVIZ_NAME(right);
  ZEVIZ_NAME(bottom);
  ZEVIZ_NAME(w);
  ZEVIZ_NAME(h);
  ZEVIZ_NAME(wx);
  ZEVIZ_NAME(wy);
  ZEVIZ_NAME(ww);
  ZEVIZ_NAME(wh);
  ZEVIZ_NAME(dpi);
  ZEVIZ_NAME(primary);

  // wallpaper
  ZEVIZ_NAME(create_unicode_buffer);
  ZEVIZ_NAME(SystemParametersInfoW);
  ZEVIZ_NAME(SPI_GETDESKWALLPAPER);
  ZEVIZ_NAME(GetSysColor);
  ZEVIZ_NAME(__enter__);
  ZEVIZ_NAME(__exit__);
  ZEVIZ_NAME(strip);
  ZEVIZ_NAME(get);
  ZEVIZ_NAME(path);
  ZEVIZ_NAME(isfile);
  ZEVIZ_NAME(getmtime);
  ZEVIZ_NAME(mtime);
  ZEVIZ_NAME(mode);
  ZEVIZ_NAME(color);
  ZEVIZ_NAME(center);
  ZEVIZ_NAME(tile);
  ZEVIZ_TEXT(desktop_key, "Control Panel\\Desktop");
  ZEVIZ_TEXT(WallpaperStyle, "WallpaperStyle");
  ZEVIZ_TEXT(TileWallpaper, "TileWallpaper");
  // Registry style values are texts, not numbers; this default is also a key of modes, where it
  // gives "fill".
  ZEVIZ_TEXT(style_default, "10");
  ZEVIZ_TEXT(tile_default, "0");
  ZEVIZ_TEXT(text_0, "0");
  ZEVIZ_TEXT(text_1, "1");
  // Takes red, green and blue in that order, each 0 to 255: (31, 41, 55) gives "#1f2937".
  // GetSysColor packs red in the lowest byte, so its result has to be split, not printed whole.
  ZEVIZ_TEXT(color_format, "#%02x%02x%02x");
  ZEVIZ_TEXT(color_default, "#1f2937");
  ZEVIZ_TEXT(empty, "");
  ZEVIZ_TEXT(text_fill, "fill");
  ZEVIZ_TEXT(text_fit, "fit");
  ZEVIZ_TEXT(text_stretch, "stretch");
  ZEVIZ_TEXT(text_span, "span");
  ZEVIZ_TEXT(text_6, "6");
  ZEVIZ_TEXT(text_2, "2");
  ZEVIZ_TEXT(text_22, "22");

  ZEVIZ_INT(zero, 0);
  ZEVIZ_INT(one, 1);
  ZEVIZ_INT(two, 2);
  ZEVIZ_INT(three, 3);
  ZEVIZ_INT(four, 4);
  ZEVIZ_INT(n6, 6);
  ZEVIZ_INT(eight, 8);
  ZEVIZ_INT(n9, 9);
  ZEVIZ_INT(n12, 12);
  ZEVIZ_INT(n15, 15);
  ZEVIZ_INT(n16, 16);
  ZEVIZ_INT(n18, 18);
  ZEVIZ_INT(n20, 20);
  ZEVIZ_INT(n22, 22);
  ZEVIZ_INT(n28, 28);
  ZEVIZ_INT(n32, 32);
  ZEVIZ_INT(n36, 36);
  ZEVIZ_INT(n48, 48);
  ZEVIZ_INT(n96, 96);
  ZEVIZ_INT(n120, 120);
  ZEVIZ_INT(n255, 255);
  ZEVIZ_INT(n256, 256);
  ZEVIZ_INT(n400, 400);
  ZEVIZ_INT(n1024, 1024);
  ZEVIZ_INT(n1080, 1080);
  ZEVIZ_INT(n1920, 1920);
  // In these names an underscore stands for the decimal point. 96.0 is kept beside the integer 96
  // because Python arithmetic with a float yields a float.
  ZEVIZ_FLOAT(f96, 96.0);
  ZEVIZ_FLOAT(f1_55, 1.55);
  ZEVIZ_FLOAT(f26, 26.0);
  ZEVIZ_FLOAT(f2_6, 2.6);

  ZEVIZ_BUILTIN(abs);
  ZEVIZ_BUILTIN(staticmethod);
  ZEVIZ_BUILTIN(range);
  ZEVIZ_BUILTIN(round);

  // ("Segoe UI", 12, 400), and the wallpaper's mode table
  ZEVIZ_COMPOSITE(default_font, [] { return py::object(py::make_tuple(N.Segoe_UI, N.n12, N.n400)); });
  // Keys are texts, so "6" finds "fit" but the integer 6 finds nothing. "0" has no entry either,
  // so a lookup must allow for a miss. The entries read other members of N, which must be filled
  // before this runs.
  ZEVIZ_COMPOSITE(modes, [] {
    py::dict table;
    table[N.style_default] = N.text_fill;
    table[N.text_6] = N.text_fit;
    table[N.text_2] = N.text_stretch;
    table[N.text_22] = N.text_span;
    return py::object(std::move(table));
  });
};

// The variables monitors() shares with its callback and sort key.
enum ScopeKind : std::size_t { kMonitorsScope };
namespace MonitorsScope {
// Slot numbers for Scope's get and set: self is 0, out 1, dpi_fn 2. Inserting a name renumbers
// those after it. The namespace keeps such common names from clashing with others in yardstick.
enum : std::size_t { self, out, dpi_fn };
}
// Positions of the inner functions, counted from 0, so the order here must agree with the order in
// which the module lists them.
enum InnerFunction : std::size_t { kFolderViewMetricsGenexpr, kMonitorsCallback, kMonitorsSortKey };

extern zeviz::Module M;

using zeviz::owned;
using zeviz::tuple_of;

// construction, identifiers, interface-table calls and releases
py::object init(py::handle self);
py::object guid(py::handle self, py::handle text);
// Takes no self; the interface pointer comes first. Every COM table starts with QueryInterface,
// AddRef and Release at 0, 1 and 2, so an interface's own methods start at 3 or later.
py::object vcall(py::handle ptr, py::handle index, py::handle argtypes, py::handle args);
py::object release(py::handle self, py::handle ptrs);
py::object com_init(py::handle self);

// DPI, the folder view, the registry icon size, the label font, icon metrics
py::object system_dpi(py::handle self);
py::object folder_view_metrics(py::handle self);
// Python evaluates the outermost iterable of a generator expression in the enclosing function,
// hence the single source argument and no Scope.
py::object folder_view_metrics_genexpr(py::handle source);
py::object registry_icon_size(py::handle self);
py::object label_font(py::handle self);
py::object icon_metrics(py::handle self);

// monitors
py::object monitors(py::handle self);
// The four arguments after the scope follow the Windows monitor enumeration callback. Windows goes
// on to the next monitor while the result is true and stops at the first false one.
py::object monitors_cb(zeviz::Scope& scope, py::handle hmon, py::handle hdc, py::handle lprc, py::handle lparam);
py::object monitors_sort_key(zeviz::Scope& scope, py::handle m);
// Takes the monitor list from the caller instead of self. Desktop coordinates can be negative, for
// a monitor left of or above the primary one.
py::object monitor_for_point(py::handle monitors, py::handle x, py::handle y);

// wallpaper
py::object wallpaper(py::handle self);

}  // namespace yardstick
