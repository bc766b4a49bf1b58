// shell32: SHFileOperationW. Only a delete to the recycle bin is written: the items move into
// the recycle folder that winsim keeps on the host's disk (winsim/recycle_bin.h), so nothing is
// lost and a test can look.
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "winsim/recycle_bin.h"

namespace fs = std::filesystem;

namespace winsim {

// A double-NUL-ended list of paths, logged as a list of texts.
struct PathList {
  std::vector<std::wstring> paths;
};

inline void append_arg(std::string& out, const PathList& list) {
  out += "[";
  for (const auto& p : list.paths) {
    append_text_literal(out, p.data(), p.size());
    out += ", ";
  }
  out += "]";
}

}  // namespace winsim

namespace {

constexpr UINT kDelete = 3;             // FO_DELETE
constexpr WORD kNoConfirmation = 0x10;  // FOF_NOCONFIRMATION
constexpr WORD kAllowUndo = 0x40;       // FOF_ALLOWUNDO

std::vector<std::wstring> split(LPCWSTR from) {
  std::vector<std::wstring> paths;
  while (from && *from) {
    paths.emplace_back(from);
    from += paths.back().size() + 1;
  }
  return paths;
}

std::wstring base_name(const std::wstring& path) {
  std::wstring trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == L'/') trimmed.pop_back();
  size_t slash = trimmed.rfind(L'/');
  return slash == std::wstring::npos ? trimmed : trimmed.substr(slash + 1);
}

// Moves one item into the bin: a rename, else (another file system) a copy and a removal.
bool move_item(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::create_directories(fs::path(to).parent_path(), error);
  if (error) return false;
  fs::rename(from, to, error);
  if (!error) return true;
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
  if (error) return false;
  fs::remove_all(from, error);
  return !error;
}

std::wstring absolute(const std::wstring& path) {
  if (!path.empty() && path[0] == L'/') return path;
  std::error_code error;
  std::string cwd = fs::current_path(error).string();
  return std::wstring(cwd.begin(), cwd.end()) + L"/" + path;
}

}  // namespace

// 0 when every item reached the bin; 2 (nothing moved) when an item does not exist; 5 when an
// item could not be moved (those before it stay in the bin). A result a test set is answered
// instead, with its aborted flag, and nothing is moved.
WINSIM_EXPORT int SHFileOperationW(SHFILEOPSTRUCTW* op) noexcept {
  return winsim::guarded<int>(int(win::ERROR_INTERNAL_ERROR), [&]() -> int {
    if (!op) {
      winsim::log_call("SHFileOperationW", static_cast<void*>(nullptr));
      return int(win::ERROR_INVALID_PARAMETER);
    }
    winsim::PathList items{split(op->pFrom)};
    winsim::log_call("SHFileOperationW", op->hwnd, op->wFunc, items, winsim::Text{op->pTo}, op->fFlags);
    if (op->wFunc != kDelete) {
      winsim::record_unimplemented("SHFileOperationW other than FO_DELETE");
      return int(win::ERROR_CALL_NOT_IMPLEMENTED);
    }
    if (!(op->fFlags & kAllowUndo) || !(op->fFlags & kNoConfirmation)) {
      winsim::record_unimplemented("SHFileOperationW deleting for good, or asking the user first");
      return int(win::ERROR_CALL_NOT_IMPLEMENTED);
    }
    op->fAnyOperationsAborted = 0;
    winsim::Lock lock(winsim::state_mutex());
    winsim::RecycleBin& bin = winsim::recycle_bin();
    if (bin.next.set) {
      const winsim::FileOperationOutcome outcome = bin.next;
      bin.next = {};
      op->fAnyOperationsAborted = outcome.aborted ? 1 : 0;
      return outcome.result;
    }
    if (items.paths.empty()) return int(win::ERROR_INVALID_PARAMETER);
    std::vector<std::wstring> sources;
    std::set<std::wstring> seen;
    for (const auto& item : items.paths) {
      std::wstring source = absolute(item);
      std::error_code error;
      if (!fs::exists(fs::symlink_status(winsim::host_path(source.c_str()), error))) {
        return int(win::ERROR_FILE_NOT_FOUND);
      }
      if (seen.insert(source).second) sources.push_back(source);
    }
    const std::wstring folder = winsim::recycle_folder();
    for (const auto& source : sources) {
      std::wstring target = folder + L"/" + std::to_wstring(++bin.serial) + L"/" + base_name(source);
      if (!move_item(winsim::host_path(source.c_str()), winsim::host_path(target.c_str()))) {
        return int(win::ERROR_ACCESS_DENIED);
      }
      bin.items.emplace_back(source, target);
    }
    return 0;
  });
}
