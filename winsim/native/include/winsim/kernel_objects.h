// Kernel objects behind handles (process tokens and started processes), the drive table, the
// user the process runs as and the elevation answer: what kernel32, advapi32 and shell32 share,
// kept by the core so that the control API can show and steer it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "winsim/core.h"

namespace winsim {

struct StartedProcess {
  pid_t pid = 0;
  bool exited = false;
  DWORD exit_code = 0;
};

struct KernelObject {
  enum Kind { token, process } kind = token;
  std::shared_ptr<StartedProcess> started;  // for a process
};

// The pseudo-handle GetCurrentProcess answers: never closed, never in the table.
inline HANDLE current_process_handle() { return reinterpret_cast<HANDLE>(intptr_t{-1}); }

// All of these expect the state lock held.
WINSIM_CORE_API HANDLE new_kernel_handle(KernelObject object);
WINSIM_CORE_API KernelObject* find_kernel_object(HANDLE h);
// Forgets a handle; a process that has not ended is left running and reaped when it ends.
WINSIM_CORE_API bool close_kernel_handle(HANDLE h);
// Notes the end of a started process, when it has ended.
WINSIM_CORE_API void poll_process(StartedProcess& process);

// Starts `file` (looked up on PATH when it names no folder) with `args` after it; nullptr with the
// Win32 error in `error` when it cannot start. Lock not needed.
WINSIM_CORE_API std::shared_ptr<StartedProcess> start_process(const std::string& file,
                                                            const std::vector<std::string>& args, DWORD& error);
// The parameters of a command line, split as the Windows C runtime splits them.
WINSIM_CORE_API std::vector<std::wstring> split_command_line(const wchar_t* params);

// The drive type of a root ("C:\", "\\srv\share\") as a test set it, compared without regard to
// case; 1 (DRIVE_NO_ROOT_DIR) for anything else. Lock held.
WINSIM_CORE_API UINT drive_type(const std::wstring& root);
// Whether the user declines elevation (ShellExecuteExW with "runas" then fails with 1223). Lock held.
WINSIM_CORE_API bool elevation_refused();

// The security identifier of the user that the process runs as, derived from the host's user:
// S-1-5-21-<three numbers from the user name>-<1000 + user id>, as its bytes.
WINSIM_CORE_API std::vector<uint8_t> user_sid();

}  // namespace winsim
