// The variables that one call of an enclosing method shares with its inner functions.
#pragma once

#include "python.h"

#include <array>
#include <cstddef>

namespace zeviz {

constexpr int kMaxVariables = 24;  // of a method's parameters, or of a record of shared variables
using VariableNames = std::array<const char*, kMaxVariables>;  // nullptr-ended

// Shared variables of one call of an enclosing method: the record its inner functions see.
class Scope {
 public:
  explicit Scope(py::object record) : record_(std::move(record)) {}
  py::handle get(std::size_t index) const;
  void set(std::size_t index, py::handle value) const;
  py::handle record() const { return record_; }

 private:
  py::object record_;
};

struct ScopeKind {
  const char* owner;          // the enclosing method's qualified name
  VariableNames variables;
};

}  // namespace zeviz
