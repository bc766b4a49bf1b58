// shell32: ShellExecuteExW starts a program for real on the host, with its parameters split as
// the Windows C runtime splits a command line; "runas" asks for elevation, which the user
// grants unless a test made them decline. There is no elevation: the program runs as the user.
#include <string>

#include "winsim/kernel_objects.h"
#include "winsim/recycle_bin.h"

namespace {

constexpr DWORD kNoCloseProcess = 0x40;  // SEE_MASK_NOCLOSEPROCESS
constexpr DWORD kCancelled = 1223;       // ERROR_CANCELLED
constexpr uintptr_t kStarted = 42;       // hInstApp above 32: success

BOOL fail(DWORD error, SHELLEXECUTEINFOW* info) {
  winsim::set_last_error(error);
  if (info) info->hInstApp = reinterpret_cast<HINSTANCE>(uintptr_t{error < 32 ? error : 31});
  return 0;
}

bool is_runas(LPCWSTR verb) {
  return verb && std::wstring(verb) == L"runas";
}

}  // namespace

WINSIM_EXPORT BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info) noexcept {
  return winsim::guarded<BOOL>(0, [&]() -> BOOL {
    if (!info) {
      winsim::log_call("ShellExecuteExW", static_cast<void*>(nullptr));
      return fail(win::ERROR_INVALID_PARAMETER, nullptr);
    }
    winsim::log_call("ShellExecuteExW", info->cbSize, info->fMask, info->hwnd, winsim::Text{info->lpVerb},
                     winsim::Text{info->lpFile}, winsim::Text{info->lpParameters}, winsim::Text{info->lpDirectory},
                     info->nShow);
    if (info->cbSize != sizeof(SHELLEXECUTEINFOW)) return fail(win::ERROR_INVALID_PARAMETER, info);
    if (info->lpVerb && *info->lpVerb && !is_runas(info->lpVerb) && std::wstring(info->lpVerb) != L"open") {
      winsim::record_unimplemented("ShellExecuteExW with a verb other than open and runas");
      return 0;
    }
    if (info->lpDirectory || info->lpIDList || info->lpClass) {
      winsim::record_unimplemented("ShellExecuteExW with a directory, an item list or a class");
      return 0;
    }
    if (!info->lpFile || !*info->lpFile) return fail(win::ERROR_FILE_NOT_FOUND, info);
    {
      winsim::Lock lock(winsim::state_mutex());
      if (is_runas(info->lpVerb) && winsim::elevation_refused()) return fail(kCancelled, info);
    }
    std::vector<std::string> args;
    for (const auto& arg : winsim::split_command_line(info->lpParameters)) args.push_back(winsim::host_path(arg.c_str()));
    DWORD error = 0;
    auto process = winsim::start_process(winsim::host_path(info->lpFile), args, error);
    if (!process) return fail(error, info);
    info->hInstApp = reinterpret_cast<HINSTANCE>(kStarted);
    winsim::Lock lock(winsim::state_mutex());
    HANDLE h = winsim::new_kernel_handle({winsim::KernelObject::process, process});
    if (info->fMask & kNoCloseProcess) {
      info->hProcess = h;
    } else {
      winsim::close_kernel_handle(h);  // nobody will wait: reaped when it ends
    }
    return 1;
  });
}
