// What the areas of census share: the module's constants and its frame.
#pragma once

#include "frame.h"
#include "win/declarations.h"

namespace census {

struct Constants;
extern Constants N;

struct Constants : zeviz::ConstantTable {
  // the imported path, file-system and environment functions
  ZEVIZ_NAME(os);
  ZEVIZ_TEXT(environ_, "environ");  // mingw's stdlib.h makes `environ` a macro
  ZEVIZ_NAME(get);
  ZEVIZ_NAME(isdir);
  ZEVIZ_NAME(exists);
  ZEVIZ_NAME(join);
  ZEVIZ_NAME(normcase);
  ZEVIZ_NAME(abspath);
  ZEVIZ_NAME(basename);
  ZEVIZ_NAME(expanduser);
  ZEVIZ_NAME(getsize);

  // the foreign-function layer and UUID parsing, loaded by _known_folder
  ZEVIZ_NAME(ctypes);
  ZEVIZ_NAME(wintypes);
  ZEVIZ_NAME(uuid);
  ZEVIZ_NAME(Structure);
  ZEVIZ_NAME(POINTER);
  ZEVIZ_NAME(byref);
  ZEVIZ_NAME(windll);
  ZEVIZ_NAME(shell32);
  ZEVIZ_NAME(ole32);
  ZEVIZ_NAME(SHGetKnownFolderPath);
  ZEVIZ_NAME(CoTaskMemFree);
  ZEVIZ_NAME(GUID);
  ZEVIZ_NAME(_fields_);
  ZEVIZ_NAME(DWORD);
  ZEVIZ_NAME(HANDLE);
  ZEVIZ_NAME(LPWSTR);
  ZEVIZ_NAME(value);

  // the class and what is read through the instance
  ZEVIZ_NAME(CensusTaker);
  ZEVIZ_NAME(_dirs);
  ZEVIZ_NAME(_known_folder);
  ZEVIZ_NAME(user_desktop);
  ZEVIZ_NAME(public_desktop);
  ZEVIZ_NAME(desktop_dirs);

  // methods of texts
  ZEVIZ_NAME(replace);
  ZEVIZ_NAME(startswith);
  ZEVIZ_NAME(strip);

  ZEVIZ_TEXT(FOLDERID_Desktop, "B4BFCC3A-DB2C-424C-B029-7FE99A87C641");
  ZEVIZ_TEXT(FOLDERID_PublicDesktop, "C4AA340D-F20F-4863-AFEF-F87EF2E6BA25");
  ZEVIZ_TEXT(USERPROFILE, "USERPROFILE");
  ZEVIZ_TEXT(PUBLIC, "PUBLIC");
  ZEVIZ_TEXT(public_default, "C:\\Users\\Public");
  ZEVIZ_TEXT(Desktop, "Desktop");
  ZEVIZ_TEXT(tilde, "~");
  ZEVIZ_TEXT(backslash, "\\");
  ZEVIZ_TEXT(slash, "/");
  ZEVIZ_TEXT(dots_and_blanks, ". ");
  ZEVIZ_TEXT(empty, "");

  ZEVIZ_INT(zero, 0);

  // the defaults of find
  ZEVIZ_COMPOSITE(find_defaults, [] { return py::object(py::make_tuple(py::none())); });
  // (None, "")
  ZEVIZ_COMPOSITE(absent_sizes, [] { return py::object(py::make_tuple(py::none(), N.empty)); });
};

extern zeviz::Module M;

using zeviz::owned;

// os.path, read through the module's `os` at the moment of use
// _known_folder
py::object known_folder(py::handle self, py::handle guid_text);

// desktop folders and the public test
py::object init(py::handle self);
py::object user_desktop(py::handle self);
py::object public_desktop(py::handle self);
py::object desktop_dirs(py::handle self);
py::object is_public(py::handle self, py::handle path);

// item lookup
py::object find(py::handle self, py::handle name, py::handle size);

}  // namespace census
