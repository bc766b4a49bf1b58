// The names the frame's own helpers use, made with each module's constants by its exec step, so
// that the frame interns its names the one way the modules do.
#pragma once

#include "constants.h"

namespace zeviz {

struct FrameNames : ConstantTable {
  // declarations
  ZEVIZ_NAME(restype);
  ZEVIZ_NAME(argtypes);
  ZEVIZ_NAME(WinDLL);
  ZEVIZ_NAME(use_last_error);

  // identifier records
  ZEVIZ_NAME(Data1);
  ZEVIZ_NAME(Data2);
  ZEVIZ_NAME(Data3);
  ZEVIZ_NAME(Data4);
  ZEVIZ_NAME(DWORD);
  ZEVIZ_NAME(WORD);
  ZEVIZ_NAME(c_ubyte);
  ZEVIZ_NAME(UUID);
  ZEVIZ_NAME(bytes_le);
  ZEVIZ_NAME(memmove);
  ZEVIZ_NAME(byref);
  ZEVIZ_TEXT(sizeof_, "sizeof");

  // pointer types of per-call records
  ZEVIZ_NAME(POINTER);
  ZEVIZ_NAME(_pointer_type_cache);

  // the drop list, interface pointers
  ZEVIZ_NAME(value);

  // interface-table calls and releases
  ZEVIZ_NAME(c_void_p);
  ZEVIZ_NAME(c_int);
  ZEVIZ_NAME(c_uint);
  ZEVIZ_NAME(from_address);
  ZEVIZ_NAME(WINFUNCTYPE);

  // COM start-up
  ZEVIZ_NAME(_tls);
  ZEVIZ_NAME(com);
  ZEVIZ_NAME(windll);
  ZEVIZ_NAME(ole32);
  ZEVIZ_NAME(CoInitializeEx);

  // import statements
  ZEVIZ_TEXT(import_, "__import__");

  // os.path
  ZEVIZ_NAME(os);
  ZEVIZ_NAME(path);

  ZEVIZ_INT(zero, 0);
  ZEVIZ_INT(eight, 8);
  ZEVIZ_INT(sixteen, 16);
};

extern FrameNames frame_names;

}  // namespace zeviz
