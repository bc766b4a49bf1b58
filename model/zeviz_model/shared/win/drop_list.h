// Reading the names held by a file-drop handle, for a fence's drops and the clipboard's file lists.
#pragma once

#include "python.h"

namespace zeviz {

// The non-empty names of `hdrop` in index order. `drag_query_file` is a declared DragQueryFileW of
// shell32 and `make_buffer` the foreign-function layer's create_unicode_buffer. The drop handle
// stays the caller's: this never calls DragFinish.
py::list drop_list_paths(py::handle drag_query_file, py::handle make_buffer, py::handle hdrop);

}  // namespace zeviz
