// shell32: known folders (SHGetKnownFolderPath), answered from the folders a test set.
#include <cstring>

#include "winsim/desktop.h"

using winsim::desktop;
using winsim::Lock;
using winsim::state_mutex;

// The caller frees *out with CoTaskMemFree, whatever the status.
WINSIM_EXPORT HRESULT SHGetKnownFolderPath(const GUID* rfid, DWORD flags, void* token, PWSTR* out) noexcept {
  return winsim::guarded<HRESULT>(win::E_FAIL, [&]() -> HRESULT {
    winsim::log_call("SHGetKnownFolderPath", rfid, flags, token, out);
    if (!out) return win::E_INVALIDARG;
    *out = nullptr;
    if (!rfid) return win::E_INVALIDARG;
    if (flags != 0 || token != nullptr) {
      // Not 0: an S_OK would be a success winsim cannot stand behind.
      winsim::record_unimplemented("SHGetKnownFolderPath(flags or token)");
      return win::E_NOTIMPL;
    }
    winsim::GuidBytes key;
    std::memcpy(key.data(), rfid, key.size());
    winsim::KnownFolder folder;
    {
      Lock lock(state_mutex());
      auto it = desktop().known_folders.find(key);
      if (it == desktop().known_folders.end()) return win::E_INVALIDARG;  // unknown on this system
      folder = it->second;
    }
    if (folder.has_path) {
      const size_t bytes = (folder.path.size() + 1) * sizeof(wchar_t);
      auto* buffer = static_cast<wchar_t*>(winsim::task_alloc(bytes));
      if (!buffer) return win::E_OUTOFMEMORY;
      std::memcpy(buffer, folder.path.c_str(), bytes);
      *out = buffer;
    }
    return folder.status;
  });
}
