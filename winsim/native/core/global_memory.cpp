// The global heap behind GlobalAlloc: movable blocks by handle (never an address, never reused),
// fixed blocks by address, with sizes, lock counts and whether the clipboard owns them.
#include "winsim/global_memory.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <string>

#include "winsim/control.h"

namespace winsim {
namespace {

constexpr UINT kMovable = 0x0002;   // GMEM_MOVEABLE
constexpr UINT kZeroInit = 0x0040;  // GMEM_ZEROINIT
constexpr uint8_t kFill = 0xA5;     // what a block holds when it is not zero-initialised

struct Heap {
  std::map<uintptr_t, GlobalBlock> blocks;
  std::set<uintptr_t> freed;
  uintptr_t next_handle = 0x40000004;  // movable handles, 4 apart, apart from window handles
};

Heap& heap() {
  static Heap* h = new Heap;  // never destroyed: exports may run during process exit
  return *h;
}

uintptr_t key(HGLOBAL h) { return reinterpret_cast<uintptr_t>(h); }

void reset_heap() {
  Lock lock(state_mutex());
  heap().blocks.clear();
  heap().freed.clear();
}

struct Registration {
  Registration() { register_reset(&reset_heap); }
} registration;

}  // namespace

HGLOBAL global_alloc(UINT flags, size_t bytes) {
  GlobalBlock block;
  block.movable = (flags & kMovable) != 0;
  block.size = bytes;
  // A movable request for no bytes gives a discarded block: a handle without memory.
  if (bytes || !block.movable) {
    block.data.reset(new (std::nothrow) uint8_t[bytes ? bytes : 1]);
    if (!block.data) return nullptr;
    std::memset(block.data.get(), (flags & kZeroInit) ? 0 : kFill, bytes ? bytes : 1);
  }
  Heap& h = heap();
  uintptr_t handle;
  if (block.movable) {
    handle = h.next_handle;
    h.next_handle += 4;
  } else {
    handle = reinterpret_cast<uintptr_t>(block.data.get());
  }
  h.freed.erase(handle);
  h.blocks.emplace(handle, std::move(block));
  return reinterpret_cast<HGLOBAL>(handle);
}

GlobalBlock* find_global(HGLOBAL h) {
  auto it = heap().blocks.find(key(h));
  return it == heap().blocks.end() ? nullptr : &it->second;
}

bool global_freed_before(HGLOBAL h) { return heap().freed.count(key(h)) != 0; }

bool global_free(HGLOBAL h) {
  auto it = heap().blocks.find(key(h));
  if (it == heap().blocks.end()) return false;
  heap().blocks.erase(it);
  heap().freed.insert(key(h));
  return true;
}

}  // namespace winsim

size_t winsim_global_blocks(char* buf, size_t cap) {
  return winsim::guarded<size_t>(0, [&]() -> size_t {
    std::string text = "[";
    {
      winsim::Lock lock(winsim::state_mutex());
      for (const auto& [handle, block] : winsim::heap().blocks) {
        text += "(" + std::to_string(handle) + ", " + std::to_string(block.size) + ", " +
                std::to_string(block.locks) + ", " + (block.clipboard_owned ? "'clipboard'" : "'caller'") + "), ";
      }
    }
    return winsim::copy_out(text + "]", buf, cap);
  });
}

size_t winsim_global_data(uint64_t handle, char* buf, size_t cap) {
  return winsim::guarded<size_t>(0, [&]() -> size_t {
    std::string text;
    {
      winsim::Lock lock(winsim::state_mutex());
      const winsim::GlobalBlock* block = winsim::find_global(reinterpret_cast<HGLOBAL>(handle));
      if (!block) {
        text = "None";
      } else {
        text = "b'";
        char esc[8];
        for (size_t i = 0; i < block->size && block->data; ++i) {
          std::snprintf(esc, sizeof esc, "\\x%02x", block->data[i]);
          text += esc;
        }
        text += "'";
      }
    }
    return winsim::copy_out(text, buf, cap);
  });
}
