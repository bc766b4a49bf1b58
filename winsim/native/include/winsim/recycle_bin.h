// The recycle bin, kept by the core so that a test can look into it: a folder on the host's disk
// into which FO_DELETE moves items, and the record of what went where.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "winsim/core.h"

namespace winsim {

// What a test asked the next file operation to answer instead of acting.
struct FileOperationOutcome {
  bool set = false;
  int result = 0;
  bool aborted = false;
};

struct RecycleBin {
  std::wstring folder;                                      // empty: the default one
  std::vector<std::pair<std::wstring, std::wstring>> items;  // (original path, path in the bin)
  unsigned serial = 0;
  FileOperationOutcome next;
};

// Expect the state lock held.
WINSIM_CORE_API RecycleBin& recycle_bin();
// The folder in use: the one a test set, else <TMPDIR or /tmp>/winsim-recycle-<process id>.
WINSIM_CORE_API std::wstring recycle_folder();

// A host path's bytes for wide text: UTF-8, with U+DC80..U+DCFF standing for the raw bytes
// 0x80..0xFF (the interpreter's file-system encoding, surrogateescape).
WINSIM_CORE_API std::string host_path(const wchar_t* text);

}  // namespace winsim
