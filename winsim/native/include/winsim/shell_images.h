// The shell's icons for paths: the system image list (one entry per icon image, with a large and
// a jumbo picture), the default file and folder entries, and the icon a test sets for a path.
#pragma once

#include <string>
#include <vector>

#include "winsim/gdi.h"

namespace winsim {

struct ShellImage {
  Icon large;  // 32 x 32 for SHGFI_LARGEICON
  Icon jumbo;  // 256 x 256 for the jumbo image list
};

// Lock held. The index of the icon for `path` (one a test set, else the default folder or file
// icon), or -1 when the shell cannot see the path (it does not exist).
WINSIM_CORE_API int shell_image_index(const std::wstring& path);
WINSIM_CORE_API const ShellImage* shell_image(int index);

// The icon resources of a file, in order, as a test registered them (by the path's exact text),
// each with its resource identifier; nullptr when the file has none. Lock held.
struct FileIcon {
  int32_t resource_id = 0;
  Icon icon;
};
WINSIM_CORE_API const std::vector<FileIcon>* file_icons(const std::wstring& path);

}  // namespace winsim
