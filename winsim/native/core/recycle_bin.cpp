// The recycle bin's record and folder, and the control API's view of them.
#include "winsim/recycle_bin.h"

#include <cstdlib>
#include <unistd.h>

#include "winsim/control.h"

namespace winsim {
namespace {

// A reset forgets the record and the test's folder; what was moved stays on disk.
void reset_recycle_bin() {
  Lock lock(state_mutex());
  recycle_bin() = RecycleBin{};
}

struct Registration {
  Registration() { register_reset(&reset_recycle_bin); }
} registration;

std::string literal(const std::wstring& text) {
  std::string out;
  append_text_literal(out, text.data(), text.size());
  return out;
}

}  // namespace

RecycleBin& recycle_bin() {
  static RecycleBin* bin = new RecycleBin;  // never destroyed: exports may run during process exit
  return *bin;
}

// A folder set by the test wins, then TMPDIR, then /tmp when TMPDIR is unset or empty. The process
// id keeps processes apart: 4321 gives /tmp/winsim-recycle-4321. This only forms the name and
// creates no folder.
std::wstring recycle_folder() {
  if (!recycle_bin().folder.empty()) return recycle_bin().folder;
  const char* tmp = std::getenv("TMPDIR");
  std::string base = (tmp && *tmp ? tmp : "/tmp") + std::string("/winsim-recycle-") + std::to_string(getpid());
  return std::wstring(base.begin(), base.end());
}

// Encodes the text as UTF-8, one wchar_t to a code point: U+20AC becomes E2 82 AC. Null gives an
// empty string.
std::string host_path(const wchar_t* text) {
  std::string out;
  for (; text && *text; ++text) {
    const uint32_t c = static_cast<uint32_t>(*text);
    if (c < 0x80) {
      out += char(c);
    } else if (c >= 0xDC80 && c <= 0xDCFF) {
      // Values in this range stand for one raw byte each: 0xDCE9 gives the byte E9. The test must
      // come before the three-byte case, which would otherwise take them.
      out += char(c - 0xDC00);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | ((c >> 18) & 0x07));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace winsim

void winsim_set_recycle_folder(const wchar_t* folder) {
  winsim::guarded<void>([&] {
    winsim::Lock lock(winsim::state_mutex());
    // Null or empty text brings back the default name from recycle_folder.
    winsim::recycle_bin().folder = folder ? folder : L"";
  });
}

size_t winsim_recycle_bin(char* buf, size_t cap) {
  return winsim::guarded<size_t>(0, [&]() -> size_t {
    std::string text;
    {
      // The lock also covers recycle_folder, which reads the shared record without locking.
      winsim::Lock lock(winsim::state_mutex());
      text = "{'folder': " + winsim::literal(winsim::recycle_folder()) + ", 'items': [";
      for (const auto& [original, now] : winsim::recycle_bin().items)
        text += "(" + winsim::literal(original) + ", " + winsim::literal(now) + "), ";
      text += "]}";
    }
    return winsim::copy_out(text, buf, cap);
  });
}

void winsim_set_file_operation_outcome(int32_t result, int aborted) {
  winsim::guarded<void>([&] {
    winsim::Lock lock(winsim::state_mutex());
    // There is room for one outcome, so a second call replaces the first.
    winsim::recycle_bin().next = {true, result, aborted != 0};
  });
}
