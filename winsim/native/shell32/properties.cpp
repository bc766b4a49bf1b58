// shell32: the properties sheet of a file or folder. There is no screen: the sheet "opens" when
// the item exists, and the call log is the record of what was asked.
#include <string>
#include <sys/stat.h>

#include "winsim/core.h"

namespace {

constexpr DWORD kFilePath = 2;  // SHOP_FILEPATH

bool exists(const wchar_t* path) {
  std::string narrow;
  for (; *path; ++path) {
    const uint32_t c = static_cast<uint32_t>(*path);
    if (c < 0x80) {
      narrow += char(c);
    } else if (c < 0x800) {
      narrow += char(0xC0 | (c >> 6));
      narrow += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      narrow += char(0xE0 | (c >> 12));
      narrow += char(0x80 | ((c >> 6) & 0x3F));
      narrow += char(0x80 | (c & 0x3F));
    } else {
      narrow += char(0xF0 | (c >> 18));
      narrow += char(0x80 | ((c >> 12) & 0x3F));
      narrow += char(0x80 | ((c >> 6) & 0x3F));
      narrow += char(0x80 | (c & 0x3F));
    }
  }
  struct stat info;
  return ::stat(narrow.c_str(), &info) == 0;
}

}  // namespace

// TRUE when the sheet of an existing file or folder would open (the call returns at once, the
// sheet being modeless); FALSE with last error 2 for a missing one.
WINSIM_EXPORT BOOL SHObjectProperties(HWND owner, DWORD type, LPCWSTR name, LPCWSTR page) noexcept {
  return winsim::guarded<BOOL>(0, [&]() -> BOOL {
    winsim::log_call("SHObjectProperties", owner, type, winsim::Text{name}, winsim::Text{page});
    if (type != kFilePath) {
      winsim::record_unimplemented("SHObjectProperties of printers and volumes");
      return 0;
    }
    if (!name || !*name || !exists(name)) {
      winsim::set_last_error(win::ERROR_FILE_NOT_FOUND);
      return 0;
    }
    return 1;
  });
}
