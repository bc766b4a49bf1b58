// The global heap (GlobalAlloc's blocks), kept by the core because two libraries reach it:
// kernel32 hands blocks out and user32's clipboard takes them over and frees them.
#pragma once

#include <cstdint>
#include <memory>

#include "winsim/core.h"

namespace winsim {

struct GlobalBlock {
  std::unique_ptr<uint8_t[]> data;  // nullptr for a discarded (zero-byte movable) block
  size_t size = 0;
  bool movable = false;
  unsigned locks = 0;              // movable blocks only
  bool clipboard_owned = false;    // handed to SetClipboardData, which accepted it
};

// All of these expect the state lock held.
// A new block, or nullptr when memory is short; flags as GlobalAlloc takes them (GMEM_MOVEABLE,
// GMEM_ZEROINIT); a block that is not zero-initialised holds a fill pattern, not zeros.
WINSIM_CORE_API HGLOBAL global_alloc(UINT flags, size_t bytes);
// The live block of a handle (for a fixed block, its address), or nullptr.
WINSIM_CORE_API GlobalBlock* find_global(HGLOBAL h);
// Whether the handle named a block that has since been freed.
WINSIM_CORE_API bool global_freed_before(HGLOBAL h);
// Frees a live block; false when the handle names none.
WINSIM_CORE_API bool global_free(HGLOBAL h);

}  // namespace winsim
