// kernel32: handles of kernel objects (tokens, started processes), waiting for a process and its
// exit code, and LocalFree (the local heap is the global heap, as in Win32).
#include <chrono>
#include <cstdio>
#include <thread>

#include "winsim/global_memory.h"
#include "winsim/kernel_objects.h"

using winsim::guarded;
using winsim::Lock;
using winsim::state_mutex;

namespace {

constexpr DWORD kInfinite = 0xFFFFFFFF;
constexpr DWORD kWaitObject0 = 0, kWaitTimeout = 258, kWaitFailed = 0xFFFFFFFF;
constexpr DWORD kStillActive = 259;

template <class R>
R fail(DWORD error, R value = R{}) {
  winsim::set_last_error(error);
  return value;
}

std::string address(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%zx", reinterpret_cast<size_t>(p));
  return text;
}

}  // namespace

WINSIM_EXPORT HANDLE GetCurrentProcess() noexcept {
  return guarded<HANDLE>(winsim::current_process_handle(), [&] {
    winsim::log_call("GetCurrentProcess");
    return winsim::current_process_handle();
  });
}

// The pseudo-handle of the current process closes without effect.
WINSIM_EXPORT BOOL CloseHandle(HANDLE h) noexcept {
  return guarded<BOOL>(0, [&]() -> BOOL {
    winsim::log_call("CloseHandle", h);
    if (h == winsim::current_process_handle()) return 1;
    Lock lock(state_mutex());
    if (!winsim::close_kernel_handle(h)) return fail<BOOL>(win::ERROR_INVALID_HANDLE);
    return 1;
  });
}

// A process handle is signalled once the process has ended. The wait polls every millisecond,
// with the state lock released between polls. The current process's pseudo-handle names a
// process that is still running, so its wait runs out; one without end would never return on
// Windows, and is recorded as a fault instead.
WINSIM_EXPORT DWORD WaitForSingleObject(HANDLE h, DWORD ms) noexcept {
  return guarded<DWORD>(kWaitFailed, [&]() -> DWORD {
    winsim::log_call("WaitForSingleObject", h, ms);
    if (h == winsim::current_process_handle()) {
      if (ms == kInfinite) {
        winsim::record_fault("WaitForSingleObject(the current process, INFINITE): waits for its own end");
        return fail<DWORD>(win::ERROR_INVALID_PARAMETER, kWaitFailed);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      return kWaitTimeout;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      {
        Lock lock(state_mutex());
        winsim::KernelObject* object = winsim::find_kernel_object(h);
        if (!object || object->kind != winsim::KernelObject::process) {
          return fail<DWORD>(win::ERROR_INVALID_HANDLE, kWaitFailed);
        }
        winsim::poll_process(*object->started);
        if (object->started->exited) return kWaitObject0;
      }
      if (ms != kInfinite && std::chrono::steady_clock::now() >= deadline) return kWaitTimeout;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
}

WINSIM_EXPORT BOOL GetExitCodeProcess(HANDLE h, DWORD* code) noexcept {
  return guarded<BOOL>(0, [&]() -> BOOL {
    winsim::log_call("GetExitCodeProcess", h, code);
    if (h == winsim::current_process_handle()) {
      if (!code) return fail<BOOL>(win::ERROR_INVALID_PARAMETER);
      *code = kStillActive;
      return 1;
    }
    Lock lock(state_mutex());
    winsim::KernelObject* object = winsim::find_kernel_object(h);
    if (!object || object->kind != winsim::KernelObject::process) return fail<BOOL>(win::ERROR_INVALID_HANDLE);
    if (!code) return fail<BOOL>(win::ERROR_INVALID_PARAMETER);
    winsim::poll_process(*object->started);
    *code = object->started->exited ? object->started->exit_code : kStillActive;
    return 1;
  });
}

// NULL once freed (and for NULL); the block itself, with last error 6, when it names none.
WINSIM_EXPORT void* LocalFree(void* block) noexcept {
  return guarded<void*>(block, [&]() -> void* {
    winsim::log_call("LocalFree", block);
    if (!block) return nullptr;
    HGLOBAL h = static_cast<HGLOBAL>(block);
    Lock lock(state_mutex());
    if (!winsim::find_global(h)) {
      const bool twice = winsim::global_freed_before(h);
      lock.unlock();
      if (twice) winsim::record_fault("LocalFree(" + address(block) + "): freed twice");
      return fail<void*>(win::ERROR_INVALID_HANDLE, block);
    }
    winsim::global_free(h);
    return nullptr;
  });
}
