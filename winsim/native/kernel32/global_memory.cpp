// kernel32: the global heap's exports (GlobalAlloc and the calls on its handles).
#include <cstdio>

#include "winsim/global_memory.h"

using winsim::GlobalBlock;
using winsim::guarded;
using winsim::Lock;
using winsim::state_mutex;

namespace {

constexpr UINT kMovable = 0x0002;   // GMEM_MOVEABLE
constexpr UINT kZeroInit = 0x0040;  // GMEM_ZEROINIT

// Sets the last error and returns the failure value in one expression. The default R{} is null or
// 0; GlobalFree passes the handle instead, because null means success there.
template <class R>
R fail(DWORD error, R value = R{}) {
  winsim::set_last_error(error);
  return value;
}

std::string address(HGLOBAL h) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%zx", reinterpret_cast<size_t>(h));
  return text;
}

}  // namespace

WINSIM_EXPORT HGLOBAL GlobalAlloc(UINT flags, size_t bytes) noexcept {
  return guarded<HGLOBAL>(nullptr, [&]() -> HGLOBAL {
    winsim::log_call("GlobalAlloc", flags, bytes);
    // Both supported bits may be combined: 0x0042 passes, while any further bit is recorded as
    // unimplemented and answered with null, without setting the last error here.
    if (flags & ~(kMovable | kZeroInit)) {
      winsim::record_unimplemented("GlobalAlloc with flags other than GMEM_MOVEABLE and GMEM_ZEROINIT");
      return nullptr;
    }
    // An injected failure gives the same answer as a real shortage of memory, and no block is
    // created.
    if (winsim::injected_failure("GlobalAlloc")) return fail<HGLOBAL>(win::ERROR_NOT_ENOUGH_MEMORY);
    Lock lock(state_mutex());
    HGLOBAL h = winsim::global_alloc(flags, bytes);
    if (!h) return fail<HGLOBAL>(win::ERROR_NOT_ENOUGH_MEMORY);
    return h;
  });
}

// Returns the address of the block's bytes. Each successful lock of a movable block needs its own
// GlobalUnlock.
WINSIM_EXPORT void* GlobalLock(HGLOBAL h) noexcept {
  return guarded<void*>(nullptr, [&]() -> void* {
    winsim::log_call("GlobalLock", h);
    if (winsim::injected_failure("GlobalLock")) return fail<void*>(win::ERROR_NOT_ENOUGH_MEMORY);
    Lock lock(state_mutex());
    GlobalBlock* block = winsim::find_global(h);
    if (!block) return fail<void*>(win::ERROR_INVALID_HANDLE);
    // A zero-byte movable block has a live handle but no bytes, so it gets a different error from
    // an unknown handle.
    if (!block->data) return fail<void*>(win::ERROR_DISCARDED);
    // Fixed blocks keep no count, which is why GlobalUnlock answers 1 for them without looking at
    // locks.
    if (block->movable) ++block->locks;
    return block->data.get();
  });
}

// Nonzero while the block stays locked; 0 with last error 0 once it is unlocked, 0 with 158 when
// it was not locked.
WINSIM_EXPORT BOOL GlobalUnlock(HGLOBAL h) noexcept {
  return guarded<BOOL>(0, [&]() -> BOOL {
    winsim::log_call("GlobalUnlock", h);
    Lock lock(state_mutex());
    GlobalBlock* block = winsim::find_global(h);
    if (!block) return fail<BOOL>(win::ERROR_INVALID_HANDLE);
    if (!block->movable) return 1;
    if (block->locks == 0) return fail<BOOL>(win::ERROR_NOT_LOCKED);
    // After two locks, the first unlock leaves 1 and returns 1; the second reaches 0 and falls
    // through. The zero test above keeps the unsigned count from wrapping.
    if (--block->locks) return 1;
    // The return value is 0 here as on failure, so the last error must be cleared for the caller
    // to tell them apart.
    return fail<BOOL>(win::ERROR_SUCCESS);
  });
}

// NULL once freed; the handle itself (with last error 6) when it names no block.
WINSIM_EXPORT HGLOBAL GlobalFree(HGLOBAL h) noexcept {
  // The fallback is h rather than null, since null would report the block as freed.
  return guarded<HGLOBAL>(h, [&]() -> HGLOBAL {
    winsim::log_call("GlobalFree", h);
    // Freeing null succeeds and leaves the last error alone.
    if (!h) return nullptr;
    Lock lock(state_mutex());
    GlobalBlock* block = winsim::find_global(h);
    // Windows would corrupt its heap, or the clipboard's contents, perhaps much later; the test
    // fails instead.
    if (!block && winsim::global_freed_before(h)) {
      lock.unlock();
      winsim::record_fault("GlobalFree(" + address(h) + "): freed twice");
      return fail<HGLOBAL>(win::ERROR_INVALID_HANDLE, h);
    }
    if (!block) return fail<HGLOBAL>(win::ERROR_INVALID_HANDLE, h);
    if (block->clipboard_owned) {
      lock.unlock();
      // The message uses only the handle: once the lock is released, block may no longer be valid.
      winsim::record_fault("GlobalFree(" + address(h) + "): the block belongs to the clipboard");
      return fail<HGLOBAL>(win::ERROR_ACCESS_DENIED, h);
    }
    winsim::global_free(h);
    return nullptr;
  });
}

// Returns 0 for both an unknown handle and a discarded block; the last error, 6 or 157,
// distinguishes them.
WINSIM_EXPORT size_t GlobalSize(HGLOBAL h) noexcept {
  return guarded<size_t>(0, [&]() -> size_t {
    winsim::log_call("GlobalSize", h);
    Lock lock(state_mutex());
    GlobalBlock* block = winsim::find_global(h);
    if (!block) return fail<size_t>(win::ERROR_INVALID_HANDLE);
    if (!block->data) return fail<size_t>(win::ERROR_DISCARDED);
    return block->size;
  });
}
