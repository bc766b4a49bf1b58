// The desktop's one clipboard, kept by the core so that the control API can show and steer it.
#pragma once

#include <map>

#include "winsim/core.h"

namespace winsim {

constexpr DWORD kClipboardHeldByTest = 0xFFFFFFFF;  // "another program": never a thread id here

struct Clipboard {
  DWORD open_by = 0;         // thread, kClipboardHeldByTest, or 0 when closed
  uint32_t open_with = 0;    // the window given to OpenClipboard
  uint32_t owner = 0;        // set by EmptyClipboard to the window it was opened with
  std::map<UINT, HGLOBAL> formats;
};

// Expect the state lock held.
WINSIM_CORE_API Clipboard& clipboard();
// Frees every block the clipboard holds and forgets the formats.
WINSIM_CORE_API void clipboard_drop_formats();

}  // namespace winsim
