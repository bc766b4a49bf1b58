// What the areas of yardstick share: the module's constants and its frame.
#pragma once

#include "frame.h"

namespace yardstick {

struct Constants;
extern Constants N;

struct Constants : zeviz::ConstantTable {
  // the imported modules
  ZEVIZ_NAME(ctypes);
  ZEVIZ_NAME(os);
  ZEVIZ_NAME(threading);
  ZEVIZ_NAME(uuid);
  ZEVIZ_NAME(wintypes);

  // the foreign-function layer
  ZEVIZ_NAME(WinDLL);
  ZEVIZ_NAME(use_last_error);
  ZEVIZ_NAME(Structure);
  ZEVIZ_NAME(WINFUNCTYPE);
  ZEVIZ_NAME(POINTER);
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
  ZEVIZ_NAME(restype);
  ZEVIZ_NAME(argtypes);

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
  ZEVIZ_NAME(cbSize);
  ZEVIZ_NAME(rcMonitor);
  ZEVIZ_NAME(rcWork);
  ZEVIZ_NAME(dwFlags);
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

  ZEVIZ_TEXT(text_CLSID_ShellWindows, "9BA05972-F6A8-11CF-A442-00A0C90A8F39");
  ZEVIZ_TEXT(text_IID_IShellWindows, "85CB6900-4D95-11CF-960C-0080C7F4EE85");
  ZEVIZ_TEXT(text_IID_IServiceProvider, "6D5140C1-7436-11CE-8034-00AA006009FA");
  ZEVIZ_TEXT(text_SID_STopLevelBrowser, "4C96BE40-915C-11CF-99D3-00AA004AE837");
  ZEVIZ_TEXT(text_IID_IShellBrowser, "000214E2-0000-0000-C000-000000000046");
  ZEVIZ_TEXT(text_IID_IFolderView2, "1AF3A467-214F-4298-908E-06B03E0B39F9");

  ZEVIZ_INT(n32, 32);

  ZEVIZ_BUILTIN(staticmethod);
  ZEVIZ_BUILTIN(range);
  ZEVIZ_BUILTIN(round);
};

extern zeviz::Module M;

using zeviz::owned;

// construction, identifiers, interface-table calls and releases
py::object init(py::handle self);
py::object guid(py::handle self, py::handle text);
py::object vcall(py::handle ptr, py::handle index, py::handle argtypes, py::handle args);
py::object release(py::handle self, py::handle ptrs);

}  // namespace yardstick
