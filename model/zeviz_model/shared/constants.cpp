/*
 * Table entries register themselves on construction, and the table later turns them into Python
 * objects in separate passes. The constructors store a C value or a maker and push a pointer, so
 * building a table makes no Python object. Texts and numbers come first and builtins next, because
 * a composite's maker may read both. A pass that fails returns false with the Python error set.
 */
#include "constants.h"

#include <cstring>

namespace zeviz {

Name::Name(ConstantTable* table, const char* text_) : text(text_) { table->names_.push_back(this); }

Number::Number(ConstantTable* table, long long value)
    : is_float(false), integer(value), real(0.0) {
  table->numbers_.push_back(this);
}

Number::Number(ConstantTable* table, double value) : is_float(true), integer(0), real(value) {
  table->numbers_.push_back(this);
}

Builtin::Builtin(ConstantTable* table, const char* name_) : name(name_) {
  table->builtins_.push_back(this);
}

Composite::Composite(ConstantTable* table, Maker maker_) : maker(maker_) {
  table->composites_.push_back(this);
}

bool ConstantTable::make_texts_and_numbers() {
  if (texts_made_) return true;
  for (Name* name : names_) {
    // Values made before a failure stay in place, so a repeated call resumes at the first entry
    // that is still null.
    if (name->value_) continue;
    name->value_ = PyUnicode_InternFromString(name->text);
    if (!name->value_ || PyObject_Hash(name->value_) == -1) return false;
  }
  for (Number* number : numbers_) {
    if (number->value_) continue;
    number->value_ = number->is_float ? PyFloat_FromDouble(number->real)
                                      : PyLong_FromLongLong(number->integer);
    if (!number->value_) return false;
  }
  texts_made_ = true;
  return true;
}

bool ConstantTable::look_up_builtins(PyObject* builtins_module) {
  for (Builtin* builtin : builtins_) {
    PyObject* found = PyObject_GetAttrString(builtins_module, builtin->name);
    if (!found) {
      if (PyErr_ExceptionMatches(PyExc_AttributeError)) {
        PyErr_Clear();
        PyErr_Format(PyExc_NameError, "name '%s' is not defined", builtin->name);
      }
      return false;
    }
    // A repeated call replaces the earlier value here, where the other passes would skip it.
    Py_XSETREF(builtin->value_, found);
  }
  return true;
}

bool ConstantTable::make_composites() {
  for (Composite* composite : composites_) {
    if (composite->value_) continue;
    try {
      composite->value_ = composite->maker().release().ptr();
    } catch (py::error_already_set& error) {
      // The C++ exception goes back to being the pending Python error, so callers handle this pass
      // like the other two.
      error.restore();
      return false;
    }
  }
  return true;
}

PyObject* ConstantTable::builtin(const char* name) const {
  for (const Builtin* builtin : builtins_) {
    if (std::strcmp(builtin->name, name) == 0) return builtin->value_;
  }
  return nullptr;
}

}  // namespace zeviz
