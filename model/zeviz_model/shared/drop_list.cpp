#include "drop_list.h"

#include "frame.h"
#include "frame_names.h"

namespace zeviz {
namespace {

constexpr unsigned long kCountQuery = 0xFFFFFFFF;  // the index that asks for the number of names
constexpr long kNameCharacters = 4096;

}  // namespace

// def drop_list_paths(DragQueryFileW, create_unicode_buffer, hdrop):
//     count = DragQueryFileW(hdrop, 0xFFFFFFFF, None, 0)
//     paths = []
//     for i in range(count):
//         buf = create_unicode_buffer(4096)
//         DragQueryFileW(hdrop, i, buf, 4096)
//         if buf.value: paths.append(buf.value)
//     return paths
py::list drop_list_paths(py::handle drag_query_file, py::handle make_buffer, py::handle hdrop) {
  py::int_ size(kNameCharacters);
  const auto count = drag_query_file(hdrop, py::int_(kCountQuery), py::none(), py::int_(0)).cast<unsigned long>();
  py::list paths;
  for (unsigned long i = 0; i < count; ++i) {
    py::object buf = make_buffer(size);
    drag_query_file(hdrop, py::int_(i), buf, size);
    py::object name = buf.attr(frame_names.value);
    if (truth(name)) paths.append(name);
  }
  return paths;
}

}  // namespace zeviz
