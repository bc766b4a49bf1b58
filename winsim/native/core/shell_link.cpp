// The shell's link object (CLSID_ShellLink, in-process) over a small link-file format of winsim's
// own, which a test writes:
//
//     [winsim shortcut]
//     target=%SystemRoot%\notepad.exe
//
// IPersistFile::Load reads the file (0x80070002 when it is missing, E_FAIL when it is no such
// file); IShellLinkW::GetPath answers the target, raw with SLGP_RAWPATH and with the environment
// references expanded without it, or S_FALSE and an empty buffer when the link names none.
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "winsim/com.h"
#include "winsim/recycle_bin.h"

namespace winsim {
namespace {

using com::entry;
using com::guid_from;
using com::InterfaceKind;

constexpr DWORD kRawPath = 4;  // SLGP_RAWPATH
constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x80070002u);
constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80070005u);
const char kHeader[] = "[winsim shortcut]";

struct ShellLink : com::Object {
  bool loaded = false;
  bool has_target = false;
  std::wstring target;
};

HRESULT GetPath(void* self, wchar_t* buf, int cch, void* find_data, DWORD flags) noexcept;
HRESULT Load(void* self, const wchar_t* path, DWORD mode) noexcept;

const InterfaceKind& shell_link_kind() {
  // IUnknown 0-2, then GetPath 3 ... SetPath 20.
  static const InterfaceKind k{"IShellLinkW", guid_from("000214F9-0000-0000-C000-000000000046"), 21,
                               {{3, entry(&GetPath)}}};
  return k;
}
const InterfaceKind& persist_file_kind() {
  // IUnknown 0-2, IPersist's GetClassID 3, then IsDirty 4, Load 5, Save 6, SaveCompleted 7, GetCurFile 8.
  static const InterfaceKind k{"IPersistFile", guid_from("0000010B-0000-0000-C000-000000000046"), 9,
                               {{5, entry(&Load)}}};
  return k;
}

std::wstring widen(const std::string& utf8) {
  std::wstring out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = utf8[i];
    uint32_t code = c;
    size_t more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (more) code = c & (0x3F >> more);
    for (size_t k = 1; k <= more && i + k < utf8.size(); ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
    out += wchar_t(code);
    i += more + 1;
  }
  return out;
}

// %NAME% replaced by the variable's value (the name compared as the host compares it); a name the
// environment lacks, and a lone "%", stay as written.
std::wstring expand(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size();) {
    size_t close = text[i] == L'%' ? text.find(L'%', i + 1) : std::wstring::npos;
    if (close == std::wstring::npos) {
      out += text[i++];
      continue;
    }
    const std::wstring name = text.substr(i + 1, close - i - 1);
    const char* value = name.empty() ? nullptr : std::getenv(host_path(name.c_str()).c_str());
    if (value) {
      out += widen(value);
      i = close + 1;
    } else {
      out += text.substr(i, close - i);
      i = close;
    }
  }
  return out;
}

HRESULT Load(void* self, const wchar_t* path, DWORD mode) noexcept {
  return guarded<HRESULT>(win::E_FAIL, [&]() -> HRESULT {
    log_call("IPersistFile::Load", self, Text{path}, mode);
    if (!path) return com::E_POINTER;
    com::Forced forced{};
    if (com::forced_result("IPersistFile::Load", forced)) return forced.status;
    if (mode != 0) {
      record_unimplemented("IPersistFile::Load with a mode other than STGM_READ");
      return win::E_NOTIMPL;
    }
    std::ifstream file(host_path(path), std::ios::binary);
    if (!file) return errno == EACCES ? kAccessDenied : kFileNotFound;
    std::stringstream content;
    content << file.rdbuf();
    std::string line;
    std::istringstream lines(content.str());
    if (!std::getline(lines, line) || line.rfind(kHeader, 0) != 0) return win::E_FAIL;
    auto* link = com::object_as<ShellLink>(self);
    Lock lock(state_mutex());
    link->loaded = true;
    link->has_target = false;
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("target=", 0) == 0) {
        link->has_target = true;
        link->target = widen(line.substr(7));
      }
    }
    return win::S_OK;
  });
}

HRESULT GetPath(void* self, wchar_t* buf, int cch, void* find_data, DWORD flags) noexcept {
  return guarded<HRESULT>(win::E_FAIL, [&]() -> HRESULT {
    log_call("IShellLinkW::GetPath", self, buf, cch, find_data, flags);
    if (!buf) return com::E_POINTER;
    if (cch <= 0) return win::E_INVALIDARG;
    if (find_data) {
      record_unimplemented("IShellLinkW::GetPath with a find-data record");
      return win::E_NOTIMPL;
    }
    buf[0] = L'\0';
    com::Forced forced{};
    if (com::forced_result("IShellLinkW::GetPath", forced)) return forced.status;
    auto* link = com::object_as<ShellLink>(self);
    std::wstring path;
    {
      Lock lock(state_mutex());
      if (!link->loaded || !link->has_target || link->target.empty()) return com::S_FALSE;
      path = link->target;
    }
    if (!(flags & kRawPath)) path = expand(path);
    const size_t n = path.size() < size_t(cch) - 1 ? path.size() : size_t(cch) - 1;
    path.copy(buf, n);
    buf[n] = L'\0';
    return win::S_OK;
  });
}

com::Object* make_shell_link() {
  return com::adopt(new ShellLink, "shell link", com::Owner::caller, {&shell_link_kind(), &persist_file_kind()});
}

struct Registration {
  Registration() {
    com::register_class(guid_from("00021401-0000-0000-C000-000000000046"), com::CLSCTX_INPROC_SERVER,
                        &make_shell_link);
  }
} registration;

}  // namespace
}  // namespace winsim
