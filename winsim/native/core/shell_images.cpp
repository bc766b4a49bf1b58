// The shell's image list over the one desktop, and the icons tests set for paths and files.
#include <sys/stat.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "winsim/control.h"
#include "winsim/desktop.h"
#include "winsim/shell_images.h"

namespace winsim {
namespace {

// Answers which shell image a path has, what that image looks like, and which icons were added for
// a file. shell_image_index turns a path into an index and shell_image turns the index into a
// large and jumbo pair, while file_icons uses a table of its own. The exports check the pixels and
// then append under the state lock. The lookups take no lock and return pointers into the shared
// state, which a reset invalidates, as adding an image may do for image pointers.
struct Shell {
  std::vector<ShellImage> images;       // 0: the default file icon, 1: the default folder icon
  std::map<std::wstring, int> by_path;  // what a test set, by the path's exact text
  std::map<std::wstring, std::vector<FileIcon>> file_icons;
};

Shell& shell() {
  static auto* made = new Shell;  // never destroyed: exports may run during process exit
  return *made;
}

// A plain picture: `rgb` over the middle, transparent around it, alpha of its own.
Icon plain_icon(int edge, uint8_t r, uint8_t g, uint8_t b, bool folder) {
  Icon icon;
  icon.width = icon.height = edge;
  icon.has_color = icon.has_mask = true;
  icon.bgra.assign(static_cast<size_t>(edge) * edge * 4, 0);
  // A mask value of 1 means transparent, so the picture starts fully transparent and the loop
  // clears the middle.
  icon.mask.assign(static_cast<size_t>(edge) * edge, 1);
  // At edge 32 a file covers x 6 to 25 and y 2 to 29, a taller shape; a folder covers x 2 to 29
  // and y 6 to 29, a wider one.
  const int left = folder ? edge / 16 : edge / 5, right = edge - left;
  const int top = folder ? edge / 5 : edge / 16, bottom = edge - edge / 16;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      uint8_t* p = &icon.bgra[(static_cast<size_t>(y) * edge + x) * 4];
      p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
      icon.mask[static_cast<size_t>(y) * edge + x] = 0;
    }
  }
  return icon;
}

void reset_shell() {
  Lock lock(state_mutex());
  Shell& s = shell();
  s.images.clear();
  // The order is fixed: shell_image_index returns 0 for a file and 1 for a folder without an image
  // of its own.
  s.images.push_back({plain_icon(32, 240, 240, 240, false), plain_icon(256, 240, 240, 240, false)});
  s.images.push_back({plain_icon(32, 250, 200, 80, true), plain_icon(256, 250, 200, 80, true)});
  s.by_path.clear();
  s.file_icons.clear();
}

struct Registration {
  Registration() {
    register_reset(&reset_shell);
    // The reset also runs once at startup; without it the list would be empty and the default
    // indexes would lead nowhere.
    reset_shell();
  }
} registration;

std::string narrow(const std::wstring& path) {
  std::string out;
  for (wchar_t c : path) {
    const auto u = static_cast<uint32_t>(c);
    if (u < 0x80) {
      out += char(u);
    } else if (u < 0x800) {
      out += char(0xC0 | (u >> 6)), out += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
      out += char(0xE0 | (u >> 12)), out += char(0x80 | ((u >> 6) & 0x3F)), out += char(0x80 | (u & 0x3F));
    } else {
      out += char(0xF0 | (u >> 18)), out += char(0x80 | ((u >> 12) & 0x3F));
      out += char(0x80 | ((u >> 6) & 0x3F)), out += char(0x80 | (u & 0x3F));
    }
  }
  return out;
}

}  // namespace

// The path must exist on the host: a missing one gives -1 even if a test set an icon for it. Only
// then does the test's choice, matched by exact text, go before the default.
int shell_image_index(const std::wstring& path) {
  struct stat info {};
  if (path.empty() || ::stat(narrow(path).c_str(), &info) != 0) return -1;
  auto it = shell().by_path.find(path);
  if (it != shell().by_path.end()) return it->second;
  return S_ISDIR(info.st_mode) ? 1 : 0;
}

const ShellImage* shell_image(int index) {
  if (index < 0 || static_cast<size_t>(index) >= shell().images.size()) return nullptr;
  return &shell().images[static_cast<size_t>(index)];
}

const std::vector<FileIcon>* file_icons(const std::wstring& path) {
  auto it = shell().file_icons.find(path);
  return it == shell().file_icons.end() ? nullptr : &it->second;
}

}  // namespace winsim

using namespace winsim;

namespace {

// Colour is required and the mask optional. Edge 256 reads 262144 colour bytes and 65536 mask
// bytes, whose nonzero values become 1. On failure the icon is left untouched.
bool icon_from(Icon& icon, int32_t edge, const uint8_t* bgra, const uint8_t* mask) {
  if (edge <= 0 || edge > 4096 || !bgra) return false;
  const size_t pixels = static_cast<size_t>(edge) * edge;
  icon.width = icon.height = edge;
  icon.has_color = true;
  icon.bgra.assign(bgra, bgra + pixels * 4);
  icon.has_mask = mask != nullptr;
  if (mask) {
    icon.mask.assign(mask, mask + pixels);
    for (uint8_t& bit : icon.mask) bit = bit ? 1 : 0;
  }
  return true;
}

}  // namespace

int32_t winsim_set_shell_icon(const wchar_t* path, int32_t large_edge, const uint8_t* large_bgra,
                              const uint8_t* large_mask, int32_t jumbo_edge, const uint8_t* jumbo_bgra,
                              const uint8_t* jumbo_mask) {
  return guarded<int32_t>(-1, [&]() -> int32_t {
    if (!path) return -1;
    // Both sizes are built before the list is touched, so one bad picture adds nothing.
    ShellImage image;
    if (!icon_from(image.large, large_edge, large_bgra, large_mask) ||
        !icon_from(image.jumbo, jumbo_edge, jumbo_bgra, jumbo_mask)) {
      return -1;
    }
    Lock lock(state_mutex());
    shell().images.push_back(std::move(image));
    const int index = static_cast<int>(shell().images.size() - 1);
    // Setting a path again points it to the new image; the old one stays in the list, so indexes
    // given out earlier keep their meaning.
    shell().by_path[path] = index;
    return index;
  });
}

int32_t winsim_add_file_icon(const wchar_t* path, int32_t resource_id, int32_t edge, const uint8_t* bgra,
                             const uint8_t* mask) {
  return guarded<int32_t>(-1, [&]() -> int32_t {
    FileIcon entry;
    entry.resource_id = resource_id;
    if (!path || !icon_from(entry.icon, edge, bgra, mask)) return -1;
    Lock lock(state_mutex());
    auto& list = shell().file_icons[path];
    list.push_back(std::move(entry));
    // The index counts within this path's own list, so its first icon gives 0. Equal resource ids
    // are kept as separate entries.
    return static_cast<int32_t>(list.size() - 1);
  });
}
