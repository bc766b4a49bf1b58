// A module's method tables. A method body is a plain C++ function of py::handle parameters
// (`self` first) returning the method's result; an inner function's body takes its enclosing
// call's Scope first. Each table entry is made by one builder, which checks the listed names
// against the body when the table compiles; the line of the entry becomes the first line of the
// method's code object.
#pragma once

#include "call_entries.h"
#include "constants.h"
#include "python.h"
#include "scope.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace zeviz {

struct MethodSpec {
  const char* name = nullptr;          // "get_dpi"
  const char* qualname = nullptr;      // "FenceNative.get_dpi"
  std::string entry;                   // traceback name after the dotted module name
  int nparams = 0;                     // `self` included for instance methods
  std::vector<const char*> varnames;   // parameters (the star one included), then locals
  const Composite* defaults = nullptr; // the defaults tuple, or nullptr
  bool is_static = false;              // stored wrapped by the builtin `staticmethod`
  int first_line = 0;                  // the line of the method's table entry in its module's source
  Invoker invoke = nullptr;
  vectorcallfunc positional_entry = nullptr;  // the method's own call entry, or nullptr
  const char* message_name = nullptr;  // the name argument errors give: `name`, or a lambda's own
  bool star_args = false;  // `*args` after the parameters: the body's last parameter, a tuple
};

struct MethodOptions {
  const Composite* defaults = nullptr;

  MethodOptions(const Composite* defaults_tuple = nullptr) : defaults(defaults_tuple) {}
  template <class Defaults, class Line>
  MethodOptions(Defaults, Line) {
    static_assert(sizeof(Line) == 0,
                  "a method's first line is the line of its table entry: give only the defaults");
  }
};

// The empty list of parameter names, `{}`.
struct NoParameters {};

namespace detail {

std::vector<const char*> join_names(const char* const* params, std::size_t nparams,
                                    std::initializer_list<const char*> locals);
const char* last_component(const char* qualname);

// What sets one kind of entry apart from a plain method.
struct EntryKind {
  bool is_static = false;
  const char* entry = nullptr;         // the traceback entry, when not the qualified name
  const char* message_name = nullptr;  // the name argument errors give, when not the last component
  const char* star = nullptr;          // the star parameter's name, with Star
};

// The one builder of table entries: body F with the N parameter names `params` (and, with Star,
// a star parameter after them, which the body receives as one more parameter, the tuple).
template <auto F, std::size_t N, bool Star = false>
MethodSpec make_spec(const char* qualname, const char* const* params,
                     std::initializer_list<const char*> locals, MethodOptions options, int line,
                     EntryKind kind = {}) {
  using traits = body_traits<decltype(F)>;
  static_assert(N <= kMaxVariables, "a method has at most kMaxVariables parameters");
  MethodSpec spec;
  if constexpr (Star) {
    static_assert(traits::arity == N + 1 && !traits::with_scope,
                  "a method with a star parameter has a body of one parameter more than its names, the tuple");
    spec.positional_entry = &star_positional_entry<F, N>;
  } else {
    static_assert(traits::arity == N,
                  "the parameter names listed for a method must be as many as its body's parameters "
                  "(`self` included, the Scope of an inner function not)");
    // An inner function needs its record: it takes the matching path.
    if constexpr (!traits::with_scope) spec.positional_entry = &positional_entry<F>;
  }
  spec.name = last_component(qualname);
  spec.qualname = qualname;
  spec.entry = kind.entry ? kind.entry : qualname;
  spec.nparams = static_cast<int>(N);
  spec.varnames = join_names(params, N, locals);
  if constexpr (Star) spec.varnames.insert(spec.varnames.begin() + N, kind.star);
  spec.defaults = options.defaults;
  spec.is_static = kind.is_static;
  spec.first_line = line;
  spec.invoke = &invoke<F>;
  spec.message_name = kind.message_name ? kind.message_name : spec.name;
  spec.star_args = Star;
  return spec;
}

}  // namespace detail

// A method of the module's class:  method<&get_dpi>("FenceNative.get_dpi", {"self", "hwnd"}, {"d"})
template <auto F, std::size_t N>
MethodSpec method(const char* qualname, const char* const (&params)[N],
                  std::initializer_list<const char*> locals, MethodOptions options = {},
                  int line = __builtin_LINE()) {
  return detail::make_spec<F, N>(qualname, params, locals, options, line);
}
template <auto F>
MethodSpec method(const char* qualname, NoParameters, std::initializer_list<const char*> locals,
                  MethodOptions options = {}, int line = __builtin_LINE()) {
  return detail::make_spec<F, 0>(qualname, nullptr, locals, options, line);
}

// A static method: stored wrapped by the builtin `staticmethod` when the class is made.
template <auto F, std::size_t N>
MethodSpec static_method(const char* qualname, const char* const (&params)[N],
                         std::initializer_list<const char*> locals, MethodOptions options = {},
                         int line = __builtin_LINE()) {
  return detail::make_spec<F, N>(qualname, params, locals, options, line, {true});
}
template <auto F>
MethodSpec static_method(const char* qualname, NoParameters,
                         std::initializer_list<const char*> locals, MethodOptions options = {},
                         int line = __builtin_LINE()) {
  return detail::make_spec<F, 0>(qualname, nullptr, locals, options, line, {true});
}

// A method that takes further positional arguments, `def _release(self, *ptrs)`: `star` names the
// star parameter, and the body receives the tuple of the extra arguments after the named
// parameters (so it has one parameter more than `params` names).
//     star_method<&release>("Yardstick._release", {"self"}, "ptrs", {"p"})
template <auto F, std::size_t N>
MethodSpec star_method(const char* qualname, const char* const (&params)[N], const char* star,
                       std::initializer_list<const char*> locals, MethodOptions options = {},
                       int line = __builtin_LINE()) {
  return detail::make_spec<F, N, true>(qualname, params, locals, options, line, {false, nullptr, nullptr, star});
}

// The same as a static method: `@staticmethod def _vcall(ptr, index, argtypes, *args)`.
template <auto F, std::size_t N>
MethodSpec static_star_method(const char* qualname, const char* const (&params)[N], const char* star,
                              std::initializer_list<const char*> locals, MethodOptions options = {},
                              int line = __builtin_LINE()) {
  return detail::make_spec<F, N, true>(qualname, params, locals, options, line, {true, nullptr, nullptr, star});
}

// An inner function that a method makes at run time, such as "FenceNative.desktop_host.<locals>._cb"
// with the traceback entry "FenceNative.desktop_host._cb".
template <auto F, std::size_t N>
MethodSpec inner_function(const char* qualname, const char* entry,
                          const char* const (&params)[N],
                          std::initializer_list<const char*> locals, MethodOptions options = {},
                          int line = __builtin_LINE()) {
  return detail::make_spec<F, N>(qualname, params, locals, options, line, {false, entry});
}
template <auto F>
MethodSpec inner_function(const char* qualname, const char* entry, NoParameters,
                          std::initializer_list<const char*> locals, MethodOptions options = {},
                          int line = __builtin_LINE()) {
  return detail::make_spec<F, 0>(qualname, nullptr, locals, options, line, {false, entry});
}

// An inner function with a star parameter that shares no variables with its method, such as
// "Errand.shortcut_target.<locals>.vcall" taking (ptr, index, argtypes, *args).
template <auto F, std::size_t N>
MethodSpec inner_star_function(const char* qualname, const char* entry, const char* const (&params)[N],
                               const char* star, std::initializer_list<const char*> locals,
                               MethodOptions options = {}, int line = __builtin_LINE()) {
  return detail::make_spec<F, N, true>(qualname, params, locals, options, line, {false, entry, nullptr, star});
}

// A lambda inside a method, such as "Glyphsmith._hicon_to_image.<locals>.<lambda>" with the entry
// "Glyphsmith._hicon_to_image.lambda1"; its argument errors name it by `message_name` ("lambda1").
template <auto F, std::size_t N>
MethodSpec lambda_function(const char* qualname, const char* entry, const char* message_name,
                           const char* const (&params)[N], MethodOptions options = {},
                           int line = __builtin_LINE()) {
  return detail::make_spec<F, N>(qualname, params, {}, options, line, {false, entry, message_name});
}

}  // namespace zeviz
