/*
 * Declares the fields of a GUID record and fills such a record from text, working through the
 * ctypes and uuid modules that the caller passes in. Both functions look attributes up by interned
 * names that are made together on first use and shared from then on.
 */
#include "guid.h"

namespace zeviz {
namespace {

constexpr long kGuidSize = 16;

// Interned once for the process and never released.
struct Names {
  PyObject* Data1 = PyUnicode_InternFromString("Data1");
  PyObject* Data2 = PyUnicode_InternFromString("Data2");
  PyObject* Data3 = PyUnicode_InternFromString("Data3");
  PyObject* Data4 = PyUnicode_InternFromString("Data4");
  PyObject* DWORD = PyUnicode_InternFromString("DWORD");
  PyObject* WORD = PyUnicode_InternFromString("WORD");
  PyObject* BYTE = PyUnicode_InternFromString("BYTE");
  PyObject* UUID = PyUnicode_InternFromString("UUID");
  PyObject* bytes_le = PyUnicode_InternFromString("bytes_le");
  PyObject* memmove = PyUnicode_InternFromString("memmove");
  PyObject* byref = PyUnicode_InternFromString("byref");
  PyObject* sizeof_ = PyUnicode_InternFromString("sizeof");
};

const Names& names() {
  static const Names* made = nullptr;  // under the interpreter lock
  if (made) return *made;
  auto* n = new Names;
  for (PyObject* name : {n->Data1, n->Data2, n->Data3, n->Data4, n->DWORD, n->WORD, n->BYTE, n->UUID,
                         n->bytes_le, n->memmove, n->byref, n->sizeof_}) {
    if (!name) {
      delete n;  // leaks the names made so far; a later call tries again
      throw py::error_already_set();
    }
  }
  // Published only when every name exists, so a failed attempt leaves `made` null.
  made = n;
  return *made;
}

}  // namespace

py::list guid_fields(py::handle wintypes) {
  const Names& n = names();
  py::object word = wintypes.attr(n.WORD);
  py::object byte = wintypes.attr(n.BYTE);
  // Multiplying a ctypes type by 8 makes an array type; the fields then take 4 + 2 + 2 + 8 = 16
  // bytes with no padding.
  py::object bytes8 = byte * py::int_(8);
  py::list fields;
  fields.append(py::make_tuple(py::handle(n.Data1), wintypes.attr(n.DWORD)));
  fields.append(py::make_tuple(py::handle(n.Data2), word));
  fields.append(py::make_tuple(py::handle(n.Data3), word));
  fields.append(py::make_tuple(py::handle(n.Data4), bytes8));
  return fields;
}

py::object guid_from_text(py::handle ctypes, py::handle uuid, py::handle record_type, py::handle text) {
  const Names& n = names();
  // bytes_le stores the first three fields low byte first, as the record holds them in memory:
  // 00112233-4455-6677-8899-aabbccddeeff starts 33 22 11 00 55 44 77 66, and the last eight bytes
  // keep their text order.
  py::object little_endian = uuid.attr(n.UUID)(text).attr(n.bytes_le);
  py::object g = record_type();
  // The one raw copy below must land inside the record.
  if (ctypes.attr(n.sizeof_)(g).cast<long>() < kGuidSize) {
    throw py::type_error("an identifier record must be at least 16 bytes");
  }
  // memmove checks no bounds itself, so it relies on the size test above.
  ctypes.attr(n.memmove)(ctypes.attr(n.byref)(g), little_endian, py::int_(kGuidSize));
  return g;
}

}  // namespace zeviz
