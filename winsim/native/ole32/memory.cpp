// ole32: the task allocator's free, for buffers that winsim's exports allocated for a caller.
#include <cstdio>

#include "winsim/core.h"

WINSIM_EXPORT void CoTaskMemFree(void* block) noexcept {
  winsim::guarded<void>([&] {
    winsim::log_call("CoTaskMemFree", block);
    if (!block) return;
    const winsim::TaskFree outcome = winsim::task_free(block);
    if (outcome == winsim::TaskFree::freed) return;
    // Windows would corrupt its heap or crash here, perhaps much later; the test fails instead.
    char address[32];
    std::snprintf(address, sizeof address, "0x%zx", reinterpret_cast<size_t>(block));
    winsim::record_fault(std::string("CoTaskMemFree(") + address + "): " +
                         (outcome == winsim::TaskFree::freed_before ? "freed twice"
                                                                    : "not a block of the task allocator"));
  });
}
