// A module's constants, made once by its exec step: every identifier it uses (interned and
// hashed), its numbers, the builtins its methods use, and tuples or slices made from those.
// A module lists them as members of one table:
//
//   struct Constants : zeviz::ConstantTable {
//     ZEVIZ_NAME(user32);  ZEVIZ_INT(n96, 96);  ZEVIZ_BUILTIN(range);  ZEVIZ_COMPOSITE(...);
//   };
#pragma once

#include "python.h"

#include <vector>

namespace zeviz {

class ConstantTable;

// A handle whose object is made by the exec step and never released: constants live as long as
// the process.
class Constant : public py::handle {
 public:
  // A new reference, for returning the constant as a result.
  py::object object() const { return py::reinterpret_borrow<py::object>(*this); }

 protected:
  friend class ConstantTable;
  PyObject*& value_ = m_ptr;
};

class Name : public Constant {
 public:
  Name(ConstantTable* table, const char* text);
  const char* const text;
};

class Number : public Constant {
 public:
  Number(ConstantTable* table, long long value);
  Number(ConstantTable* table, double value);
  const bool is_float;
  const long long integer;
  const double real;
};

class Builtin : public Constant {
 public:
  Builtin(ConstantTable* table, const char* name);
  const char* const name;
};

// Made from the others once they exist: a tuple, a slice, a defaults tuple.
class Composite : public Constant {
 public:
  using Maker = py::object (*)();
  Composite(ConstantTable* table, Maker maker);
  const Maker maker;
};

class ConstantTable {
 public:
  ConstantTable() = default;
  ConstantTable(const ConstantTable&) = delete;
  ConstantTable& operator=(const ConstantTable&) = delete;

  // The texts and numbers; false with an error set on failure.
  bool make_texts_and_numbers();
  // The builtins in declaration order; a missing one is NameError "name '...' is not defined".
  bool look_up_builtins(PyObject* builtins_module);
  bool make_composites();
  // A builtin of the table by name, or nullptr when the module does not use it.
  PyObject* builtin(const char* name) const;

 private:
  friend class Name;
  friend class Number;
  friend class Builtin;
  friend class Composite;
  bool texts_made_ = false;
  std::vector<Name*> names_;
  std::vector<Number*> numbers_;
  std::vector<Builtin*> builtins_;
  std::vector<Composite*> composites_;
};

#define ZEVIZ_NAME(id) ::zeviz::Name id{this, #id}
#define ZEVIZ_TEXT(member, text) ::zeviz::Name member{this, text}
#define ZEVIZ_INT(member, value) ::zeviz::Number member{this, static_cast<long long>(value)}
#define ZEVIZ_FLOAT(member, value) ::zeviz::Number member{this, static_cast<double>(value)}
#define ZEVIZ_BUILTIN(id) ::zeviz::Builtin id{this, #id}
#define ZEVIZ_COMPOSITE(member, maker) ::zeviz::Composite member{this, maker}

}  // namespace zeviz
