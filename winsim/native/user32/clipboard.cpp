// user32: the clipboard's exports over the desktop's one clipboard (winsim/clipboard.h). Format
// names share the desktop's atom table (0xC000 and up, compared without regard to case), as
// RegisterWindowMessage and window classes do.
#include <cwchar>

#include "user32.h"
#include "winsim/clipboard.h"
#include "winsim/global_memory.h"

using namespace user32;
using winsim::guarded;
using winsim::state_mutex;

namespace {

using winsim::clipboard;
using winsim::Clipboard;

bool opened_here() { return clipboard().open_by == winsim::current_thread_id(); }

}  // namespace

// Fails (5) while another thread, or a test standing for another program, has it open; the
// thread that has it open may open it again.
WINSIM_EXPORT BOOL OpenClipboard(HWND owner) noexcept {
  return guarded<BOOL>(0, [&] {
    enter("OpenClipboard", owner);
    Lock lock(state_mutex());
    if (owner && !window_arg(owner)) return BOOL{0};
    Clipboard& c = clipboard();
    if (c.open_by && !opened_here()) return fail(win::ERROR_ACCESS_DENIED);
    c.open_by = winsim::current_thread_id();
    c.open_with = winsim::from_hwnd(owner);
    return BOOL{1};
  });
}

WINSIM_EXPORT BOOL CloseClipboard() noexcept {
  return guarded<BOOL>(0, [&] {
    enter("CloseClipboard");
    Lock lock(state_mutex());
    if (!opened_here()) return fail(win::ERROR_CLIPBOARD_NOT_OPEN);
    clipboard().open_by = 0;
    clipboard().open_with = 0;
    return BOOL{1};
  });
}

// Frees every format and makes the window the clipboard was opened with (perhaps none) the
// owner; the previous owner window hears WM_DESTROYCLIPBOARD.
WINSIM_EXPORT BOOL EmptyClipboard() noexcept {
  return guarded<BOOL>(0, [&] {
    enter("EmptyClipboard");
    Handle previous;
    {
      Lock lock(state_mutex());
      if (!opened_here()) return fail(win::ERROR_CLIPBOARD_NOT_OPEN);
      Clipboard& c = clipboard();
      winsim::clipboard_drop_formats();
      previous = c.owner;
      c.owner = c.open_with;
      if (!winsim::find_window(previous)) previous = 0;
    }
    if (previous) winsim::send_message(previous, win::WM_DESTROYCLIPBOARD, 0, 0);
    return BOOL{1};
  });
}

// The clipboard takes a movable block over and answers its handle; a block it refuses stays the
// caller's. Windows documents that a clipboard opened without a window refuses data after
// EmptyClipboard, yet accepts it, and programs rely on that: so does winsim.
WINSIM_EXPORT HGLOBAL SetClipboardData(UINT format, HGLOBAL data) noexcept {
  return guarded<HGLOBAL>(nullptr, [&]() -> HGLOBAL {
    enter("SetClipboardData", format, data);
    if (!data) {
      winsim::record_unimplemented("SetClipboardData with delayed rendering (NULL data)");
      return nullptr;
    }
    if (winsim::injected_failure("SetClipboardData")) return fail<HGLOBAL>(win::ERROR_NOT_ENOUGH_MEMORY);
    Lock lock(state_mutex());
    if (!opened_here()) return fail<HGLOBAL>(win::ERROR_CLIPBOARD_NOT_OPEN);
    winsim::GlobalBlock* block = winsim::find_global(data);
    if (!block || !block->movable || block->clipboard_owned) return fail<HGLOBAL>(win::ERROR_INVALID_HANDLE);
    Clipboard& c = clipboard();
    auto it = c.formats.find(format);
    if (it != c.formats.end()) winsim::global_free(it->second);
    c.formats[format] = data;
    block->clipboard_owned = true;
    return data;
  });
}

// The clipboard's own handle for a format, NULL when it holds none (last error untouched).
WINSIM_EXPORT HGLOBAL GetClipboardData(UINT format) noexcept {
  return guarded<HGLOBAL>(nullptr, [&]() -> HGLOBAL {
    enter("GetClipboardData", format);
    Lock lock(state_mutex());
    if (!opened_here()) return fail<HGLOBAL>(win::ERROR_CLIPBOARD_NOT_OPEN);
    auto it = clipboard().formats.find(format);
    return it == clipboard().formats.end() ? nullptr : it->second;
  });
}

WINSIM_EXPORT UINT RegisterClipboardFormatW(LPCWSTR name) noexcept {
  return guarded<UINT>(0, [&]() -> UINT {
    enter("RegisterClipboardFormatW", winsim::Text{name});
    if (!name || !*name) return fail<UINT>(win::ERROR_INVALID_PARAMETER);
    // The name becomes an atom, which holds at most 255 characters.
    if (std::wcslen(name) > 255) return fail<UINT>(win::ERROR_INVALID_PARAMETER);
    if (winsim::injected_failure("RegisterClipboardFormatW")) return fail<UINT>(win::ERROR_NOT_ENOUGH_MEMORY);
    Lock lock(state_mutex());
    return winsim::class_atom(name);
  });
}
