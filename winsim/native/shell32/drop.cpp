// shell32: files dropped on a window (WM_DROPFILES and its HDROP).
#include <cstring>

#include "winsim/desktop.h"
#include "winsim/global_memory.h"

using winsim::desktop;
using winsim::guarded;
using winsim::Lock;
using winsim::state_mutex;

namespace {

template <class... A>
void log_and_queue(const char* name, const A&... args) {
  winsim::log_call(name, args...);
  Lock lock(state_mutex());
  winsim::note_thread(winsim::current_thread_id());
}

// The names of a DROPFILES block, as host text: UTF-16 when fWide is set, else one byte a
// character; the list ends at an empty name or at the block's end, whichever comes first.
std::vector<std::wstring> names_of(const uint8_t* block, size_t size) {
  std::vector<std::wstring> names;
  DROPFILES header;
  if (size < sizeof header) return names;
  std::memcpy(&header, block, sizeof header);
  const size_t unit_size = header.fWide ? 2 : 1;
  std::wstring cur;
  for (size_t at = header.pFiles; at + unit_size <= size; at += unit_size) {
    uint32_t unit = unit_size == 2 ? block[at] | (block[at + 1] << 8) : block[at];
    if (unit == 0) {
      if (cur.empty()) break;
      names.push_back(cur);
      cur.clear();
    } else if (unit_size == 2 && unit >= 0xD800 && unit < 0xDC00 && at + 3 < size) {
      uint32_t low = block[at + 2] | (block[at + 3] << 8);
      cur += wchar_t(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      at += 2;
    } else {
      cur += wchar_t(unit);
    }
  }
  return names;
}

// The names an HDROP holds: one that a drop made, or a global block holding DROPFILES (what
// the clipboard's CF_HDROP is). False when the handle is neither. Lock held.
bool names_of_handle(HDROP drop, std::vector<std::wstring>& names) {
  auto it = desktop().drops.find(static_cast<winsim::Handle>(reinterpret_cast<uintptr_t>(drop)));
  if (it != desktop().drops.end()) {
    names = names_of(it->second.data(), it->second.size());
    return true;
  }
  const winsim::GlobalBlock* block = winsim::find_global(reinterpret_cast<HGLOBAL>(drop));
  if (!block) return false;
  names = block->data ? names_of(block->data.get(), block->size) : std::vector<std::wstring>{};
  return true;
}

}  // namespace

WINSIM_EXPORT void DragAcceptFiles(HWND h, BOOL accept) noexcept {
  guarded<void>([&] {
    log_and_queue("DragAcceptFiles", h, accept);
    DWORD exstyle;
    {
      Lock lock(state_mutex());
      winsim::Window* w = winsim::find_window(winsim::from_hwnd(h));
      if (!w) return winsim::set_last_error(win::ERROR_INVALID_WINDOW_HANDLE);
      exstyle = accept ? w->exstyle | win::WS_EX_ACCEPTFILES : w->exstyle & ~win::WS_EX_ACCEPTFILES;
    }
    // A style change like any other (SetWindowLongW(GWL_EXSTYLE)), with its messages.
    winsim::change_style(winsim::from_hwnd(h), win::GWL_EXSTYLE, exstyle);
  });
}

WINSIM_EXPORT UINT DragQueryFileW(HDROP drop, UINT i, LPWSTR buf, UINT cch) noexcept {
  return guarded<UINT>(0, [&] {
    log_and_queue("DragQueryFileW", drop, i, buf, cch);
    std::vector<std::wstring> names;
    {
      Lock lock(state_mutex());
      if (!names_of_handle(drop, names)) {
        winsim::set_last_error(win::ERROR_INVALID_HANDLE);
        return UINT{0};
      }
    }
    if (i == 0xFFFFFFFFu) return static_cast<UINT>(names.size());
    if (i >= names.size()) return UINT{0};
    // Lengths count UTF-16 units, as on Windows, though the text is the host's wchar_t: a
    // character beyond the BMP counts two, and when only one unit of it fits, that unit (its
    // high surrogate) is what is copied.
    const std::wstring& name = names[i];
    size_t units = 0;
    for (wchar_t c : name) units += static_cast<uint32_t>(c) > 0xFFFF ? 2 : 1;
    if (!buf || cch == 0) return static_cast<UINT>(units);
    size_t room = cch - 1, used = 0, out = 0;
    for (wchar_t c : name) {
      auto code = static_cast<uint32_t>(c);
      size_t need = code > 0xFFFF ? 2 : 1;
      if (used + need > room) {
        if (need == 2 && used < room) {
          buf[out++] = static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
          ++used;
        }
        break;
      }
      buf[out++] = c;
      used += need;
    }
    buf[out] = L'\0';
    return static_cast<UINT>(used);
  });
}

WINSIM_EXPORT void DragFinish(HDROP drop) noexcept {
  guarded<void>([&] {
    log_and_queue("DragFinish", drop);
    Lock lock(state_mutex());
    desktop().drops.erase(static_cast<winsim::Handle>(reinterpret_cast<uintptr_t>(drop)));
  });
}
