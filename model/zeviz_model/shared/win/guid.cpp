/*
 * Describes a 16-byte identifier record to ctypes and fills one by copying a parsed UUID's bytes
 * over it.
 */
#include "guid.h"

#include "expressions.h"
#include "frame_names.h"

namespace zeviz {
namespace {

// The four fields add up to this: 4 + 2 + 2 + 8.
constexpr long kGuidSize = 16;

}  // namespace

py::list guid_fields(py::handle ctypes, py::handle wintypes) {
  const FrameNames& n = frame_names;
  py::object word = wintypes.attr(n.WORD);
  py::object bytes8 = multiply(ctypes.attr(n.c_ubyte), n.eight);
  py::list fields;
  fields.append(py::make_tuple(n.Data1, wintypes.attr(n.DWORD)));
  fields.append(py::make_tuple(n.Data2, word));
  fields.append(py::make_tuple(n.Data3, word));
  fields.append(py::make_tuple(n.Data4, bytes8));
  return fields;
}

py::object guid_from_text(py::handle ctypes, py::handle uuid, py::handle record_type, py::handle text) {
  const FrameNames& n = frame_names;
  // bytes_le reverses the first three groups to match the record's little-endian integers: text
  // starting 00112233-4455 gives bytes 33 22 11 00 55 44.
  py::object little_endian = call_method(uuid, n.UUID, text).attr(n.bytes_le);
  py::object g = call(record_type);
  // The one raw copy below must land inside the record.
  if (call_method(ctypes, n.sizeof_, g).cast<long>() < kGuidSize) {
    throw py::type_error("an identifier record must be at least 16 bytes");
  }
  call_method(ctypes, n.memmove, call_method(ctypes, n.byref, g), little_endian, n.sixteen);
  return g;
}

}  // namespace zeviz
