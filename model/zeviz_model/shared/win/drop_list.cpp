#include "drop_list.h"

#include "frame_names.h"
#include "loops.h"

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
//
// The helper belongs to no module's namespace: its `range` is the builtin one.
py::list drop_list_paths(py::handle drag_query_file, py::handle make_buffer, py::handle hdrop) {
  py::int_ size(kNameCharacters);
  py::object count = call(drag_query_file, hdrop, py::int_(kCountQuery), py::none(), py::int_(0));
  py::list paths;
  for (py::handle i : RangeLoop(reinterpret_cast<PyObject*>(&PyRange_Type), count)) {
    py::object buf = call(make_buffer, size);
    call(drag_query_file, hdrop, i, buf, size);
    py::object name = buf.attr(frame_names.value);
    if (truth(name)) paths.append(name);
  }
  return paths;
}

}  // namespace zeviz
