// The counted loop of method bodies, `for i in range(stop):`, made the way the interpreter runs it.
#pragma once

#include "expressions.h"

#include <optional>

namespace zeviz {

// `for i in range(stop):` over the module's bound `range`. When that is the builtin range and
// `stop` an int, the loop counts in C, handing out the same int objects the range would; any
// other binding is called and iterated as the interpreter would.
class RangeLoop {
 public:
  RangeLoop(py::handle range, py::handle stop) {
    long count = 0;
    if (range.ptr() == reinterpret_cast<PyObject*>(&PyRange_Type) && PyLong_CheckExact(stop.ptr())) {
      int overflow = 0;
      count = PyLong_AsLongAndOverflow(stop.ptr(), &overflow);
      if (count == -1 && PyErr_Occurred()) throw py::error_already_set();
      if (overflow == 0) {
        stop_ = count;
        return;
      }
    }
    generic_ = py::iter(range(stop));
  }

  class iterator {
   public:
    explicit iterator(RangeLoop* loop) : loop_(loop) { advance(); }
    iterator() = default;
    py::handle operator*() const { return current_; }
    iterator& operator++() {
      advance();
      return *this;
    }
    bool operator!=(const iterator& other) const { return loop_ != other.loop_; }

   private:
    void advance() {
      if (loop_->generic_) {
        PyObject* next = PyIter_Next(loop_->generic_->ptr());
        if (!next && PyErr_Occurred()) throw py::error_already_set();
        current_ = py::reinterpret_steal<py::object>(next);
      } else if (loop_->next_ < loop_->stop_) {
        current_ = owned(PyLong_FromLong(loop_->next_++));
      } else {
        current_ = py::object();
      }
      if (!current_) loop_ = nullptr;
    }
    RangeLoop* loop_ = nullptr;
    py::object current_;
  };

  iterator begin() { return iterator(this); }
  iterator end() { return iterator(); }

 private:
  long next_ = 0;
  long stop_ = 0;
  std::optional<py::iterator> generic_;
};

}  // namespace zeviz
