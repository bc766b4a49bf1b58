// The desktop's one clipboard: who has it open, its owner, and the formats it holds, each a
// global block that it took over and frees when it is emptied; and the control API's view of it.
#include "winsim/clipboard.h"

#include <algorithm>
#include <string>

#include "winsim/control.h"
#include "winsim/desktop.h"
#include "winsim/global_memory.h"

namespace winsim {
namespace {

// The global heap's own reset frees the blocks; only the clipboard's record goes here.
void reset_clipboard() {
  Lock lock(state_mutex());
  clipboard() = Clipboard{};
}

struct Registration {
  Registration() { register_reset(&reset_clipboard); }
} registration;

}  // namespace

Clipboard& clipboard() {
  static Clipboard* c = new Clipboard;  // never destroyed: exports may run during process exit
  return *c;
}

void clipboard_drop_formats() {
  for (auto& [format, block] : clipboard().formats) global_free(block);
  clipboard().formats.clear();
}

}  // namespace winsim

using winsim::clipboard;
using winsim::Clipboard;
using winsim::Lock;
using winsim::state_mutex;

int winsim_hold_clipboard(int hold) {
  return winsim::guarded<int>(0, [&]() -> int {
    Lock lock(state_mutex());
    Clipboard& c = clipboard();
    if (hold) {
      if (c.open_by && c.open_by != winsim::kClipboardHeldByTest) return 0;
      c.open_by = winsim::kClipboardHeldByTest;
    } else if (c.open_by == winsim::kClipboardHeldByTest) {
      c.open_by = 0;
    }
    return 1;
  });
}

size_t winsim_clipboard(char* buf, size_t cap) {
  return winsim::guarded<size_t>(0, [&]() -> size_t {
    std::string text;
    {
      Lock lock(state_mutex());
      const Clipboard& c = clipboard();
      text = "{'open_by': " + (c.open_by == winsim::kClipboardHeldByTest ? std::string("'test'") : std::to_string(c.open_by)) +
             ", 'owner': " + std::to_string(c.owner) + ", 'formats': {";
      for (const auto& [format, block] : c.formats)
        text += std::to_string(format) + ": " + std::to_string(reinterpret_cast<uintptr_t>(block)) + ", ";
      text += "}}";
    }
    return winsim::copy_out(text, buf, cap);
  });
}

// Places `bytes` under `format` as another program would: a new movable block that the
// clipboard owns, replacing what the format held. 0 when the clipboard is open.
uint64_t winsim_put_clipboard(uint32_t format, const uint8_t* bytes, size_t size) {
  return winsim::guarded<uint64_t>(0, [&]() -> uint64_t {
    Lock lock(state_mutex());
    Clipboard& c = clipboard();
    if (c.open_by && c.open_by != winsim::kClipboardHeldByTest) return 0;
    HGLOBAL h = winsim::global_alloc(0x0042, size);
    if (!h) return 0;
    winsim::GlobalBlock* block = winsim::find_global(h);
    if (size) std::copy(bytes, bytes + size, block->data.get());
    block->clipboard_owned = true;
    auto it = c.formats.find(format);
    if (it != c.formats.end()) winsim::global_free(it->second);
    c.formats[format] = h;
    return reinterpret_cast<uintptr_t>(h);
  });
}

uint32_t winsim_clipboard_format(const wchar_t* name) {
  return winsim::guarded<uint32_t>(0, [&]() -> uint32_t {
    if (!name || !*name) return 0;
    Lock lock(state_mutex());
    return winsim::class_atom(name);
  });
}
