// shell32: the properties sheet of a file or folder. There is no screen: the sheet "opens" when
// the item exists, and the call log is the record of what was asked.
#include <string>
#include <sys/stat.h>

#include "winsim/recycle_bin.h"

namespace {

constexpr DWORD kFilePath = 2;  // SHOP_FILEPATH

bool exists(const wchar_t* path) {
  struct stat info;
  return ::stat(winsim::host_path(path).c_str(), &info) == 0;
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
