// shell32: files dropped on a window (WM_DROPFILES and its HDROP).
#include <cstring>

#include "winsim/desktop.h"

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

// The names of a DROPFILES block (UTF-16, double-NUL ended), as host text.
std::vector<std::wstring> names_of(const std::vector<uint8_t>& block) {
  std::vector<std::wstring> names;
  DROPFILES header;
  std::memcpy(&header, block.data(), sizeof header);
  std::wstring cur;
  for (size_t at = header.pFiles; at + 1 < block.size(); at += 2) {
    uint32_t unit = block[at] | (block[at + 1] << 8);
    if (unit == 0) {
      if (cur.empty()) break;
      names.push_back(cur);
      cur.clear();
    } else if (unit >= 0xD800 && unit < 0xDC00 && at + 3 < block.size()) {
      uint32_t low = block[at + 2] | (block[at + 3] << 8);
      cur += wchar_t(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      at += 2;
    } else {
      cur += wchar_t(unit);
    }
  }
  return names;
}

}  // namespace

WINSIM_EXPORT void DragAcceptFiles(HWND h, BOOL accept) noexcept {
  guarded<void>([&] {
    log_and_queue("DragAcceptFiles", h, accept);
    Lock lock(state_mutex());
    winsim::Window* w = winsim::find_window(winsim::from_hwnd(h));
    if (!w) return winsim::set_last_error(win::ERROR_INVALID_WINDOW_HANDLE);
    if (accept)
      w->exstyle |= win::WS_EX_ACCEPTFILES;
    else
      w->exstyle &= ~win::WS_EX_ACCEPTFILES;
  });
}

WINSIM_EXPORT UINT DragQueryFileW(HDROP drop, UINT i, LPWSTR buf, UINT cch) noexcept {
  return guarded<UINT>([&] {
    log_and_queue("DragQueryFileW", drop, i, buf, cch);
    std::vector<std::wstring> names;
    {
      Lock lock(state_mutex());
      auto it = desktop().drops.find(static_cast<winsim::Handle>(reinterpret_cast<uintptr_t>(drop)));
      if (it == desktop().drops.end()) {
        winsim::set_last_error(win::ERROR_INVALID_HANDLE);
        return UINT{0};
      }
      names = names_of(it->second);
    }
    if (i == 0xFFFFFFFFu) return static_cast<UINT>(names.size());
    if (i >= names.size()) return UINT{0};
    const std::wstring& name = names[i];
    if (!buf) return static_cast<UINT>(name.size());
    if (cch == 0) return UINT{0};
    size_t n = name.size() < cch - 1 ? name.size() : cch - 1;
    name.copy(buf, n);
    buf[n] = L'\0';
    return static_cast<UINT>(n);
  });
}

WINSIM_EXPORT void DragFinish(HDROP drop) noexcept {
  guarded<void>([&] {
    log_and_queue("DragFinish", drop);
    Lock lock(state_mutex());
    desktop().drops.erase(static_cast<winsim::Handle>(reinterpret_cast<uintptr_t>(drop)));
  });
}
