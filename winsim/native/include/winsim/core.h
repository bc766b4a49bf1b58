// The core's internal interface for the stand-in libraries: last error, call log,
// not-yet-written calls, the export registry, and the guard every export runs inside.
#pragma once

#include <cxxabi.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <type_traits>

#include "winsim/win32.h"

#define WINSIM_CORE_API __attribute__((visibility("default")))
#define WINSIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace winsim {

WINSIM_CORE_API DWORD last_error();
WINSIM_CORE_API void set_last_error(DWORD code);

// The one lock over all desktop state. Never hold it while calling a callback.
WINSIM_CORE_API std::mutex& state_mutex();
using Lock = std::unique_lock<std::mutex>;

// A control entry's text result: written into the caller's (buf, cap) with its NUL when it
// fits; the length it needs, without the NUL, either way.
WINSIM_CORE_API size_t copy_out(const std::string& text, char* buf, size_t cap);

WINSIM_CORE_API void record_call(std::string entry);
WINSIM_CORE_API void record_unimplemented(const char* what);
WINSIM_CORE_API void register_library(const char* library, const char* const* exports, size_t count);
// A library part with state of its own registers the step that clears it; winsim_reset runs the
// steps, in registration order, after the core's own. A step takes the state lock itself.
WINSIM_CORE_API void register_reset(void (*step)());
WINSIM_CORE_API void run_registered_resets();
// A misuse by the caller that Windows would punish unpredictably (a double free, a foreign
// pointer): recorded, so that the test fails, instead of acted on.
WINSIM_CORE_API void record_fault(std::string what);

// The task allocator (CoTaskMemAlloc's heap): blocks that winsim hands to a caller, who frees
// them with CoTaskMemFree. nullptr when out of memory.
WINSIM_CORE_API void* task_alloc(size_t bytes);
enum class TaskFree { freed, freed_before, foreign };
WINSIM_CORE_API TaskFree task_free(void* block);

// True when a test asked this call of `function` to fail (winsim_fail_call); the request is
// used up by the call it hits. An export that honours it fails as it would when memory is short.
WINSIM_CORE_API bool injected_failure(const char* function);

// Argument forms for the call log.
struct Text {
  const wchar_t* p;
};
// A class name, or an atom carried in the low word of the pointer.
struct ClassName {
  const wchar_t* p;
};

WINSIM_CORE_API void append_text_literal(std::string& out, const wchar_t* text, size_t n);

inline void append_arg(std::string& out, Text t) {
  if (!t.p) {
    out += "None";
    return;
  }
  size_t n = 0;
  while (t.p[n]) ++n;
  append_text_literal(out, t.p, n);
}
inline void append_arg(std::string& out, ClassName c) {
  auto v = reinterpret_cast<uintptr_t>(c.p);
  if (v != 0 && v <= 0xFFFF)
    out += std::to_string(v);
  else
    append_arg(out, Text{c.p});
}
// An identifier by address, logged as its text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
WINSIM_CORE_API std::string guid_text(const GUID& g);
inline void append_arg(std::string& out, const GUID* g) {
  if (!g) {
    out += "None";
    return;
  }
  out += "'" + guid_text(*g) + "'";
}
inline void append_arg(std::string& out, POINT pt) {
  out += "(" + std::to_string(pt.x) + ", " + std::to_string(pt.y) + ")";
}
template <class T>
void append_arg(std::string& out, T v) {
  if constexpr (std::is_same_v<T, HWND> || std::is_same_v<T, HHOOK> || std::is_same_v<T, HRGN> ||
                std::is_same_v<T, HDROP> || std::is_same_v<T, HINSTANCE>) {
    out += std::to_string(reinterpret_cast<intptr_t>(v));
  } else if constexpr (std::is_pointer_v<T>) {
    if (v == nullptr)
      out += "None";
    else
      out += std::to_string(reinterpret_cast<uintptr_t>(v));
  } else {
    static_assert(std::is_integral_v<T>, "log argument of unknown form");
    out += std::to_string(v);
  }
}

// Appends ('name', (arg, ...)) to the call log, in a form Python's literal parser reads.
template <class... A>
void log_call(const char* name, const A&... args) {
  std::string entry = "('";
  entry += name;
  entry += "', (";
  ((append_arg(entry, args), entry += ", "), ...);
  entry += "))";
  record_call(std::move(entry));
}

// The body of an export whose behaviour is not written yet: it is logged, listed as
// unimplemented (which fails the test that made it), and fails with ERROR_CALL_NOT_IMPLEMENTED.
template <class R, class... A>
R not_written(const char* name, const A&... args) {
  log_call(name, args...);
  record_unimplemented(name);
  if constexpr (!std::is_void_v<R>) return R{};
}

// An exception inside an export or a control entry is winsim's own failure, never the caller's
// success: it is recorded as a fault (which fails the test that made the call), last error is
// set (8 when memory ran out, else 1359), and the function answers its documented failure value.
// Records the exception being handled as a failure inside `function`; only inside a catch.
WINSIM_CORE_API void record_internal_failure(const char* function) noexcept;
// Throws inside `function` when the control API asked for its next call to fail there.
WINSIM_CORE_API void fail_if_asked(const char* function);

// A thread that is ended inside a callback that winsim called (the interpreter ends a daemon
// thread that asks for its lock while it finalises) unwinds through winsim by a forced unwind.
// On Windows such a thread ends inside the system function and nothing of it runs again; here
// it waits until the process ends, in place, with no lock of winsim's held. The handler binds
// no object (a forced unwind has none), which UBSan's null check would report in the guard
// or in a caller it were inlined into.
#define WINSIM_STOPS_ENDED_THREADS __attribute__((no_sanitize("null"), noinline))
[[noreturn]] inline void wait_for_process_end() {
  for (;;) pause();
}

// Runs the body of `function` so that no C++ exception crosses into the caller; a failure inside
// answers `failure`, the value the function documents for failure:
//     WINSIM_EXPORT HWND FindWindowW(...) noexcept { return guarded<HWND>(nullptr, [&] { ... }); }
// The function's name comes from the call site.
template <class R, class F>
WINSIM_STOPS_ENDED_THREADS R guarded(R failure, F&& body, const char* function = __builtin_FUNCTION()) noexcept {
  try {
    fail_if_asked(function);
    return body();
  } catch (const abi::__forced_unwind&) {
    wait_for_process_end();
  } catch (...) {
    record_internal_failure(function);
  }
  return failure;
}

// The same for a function without a result: guarded<void>([&] { ... }).
template <class R, class F>
WINSIM_STOPS_ENDED_THREADS R guarded(F&& body, const char* function = __builtin_FUNCTION()) noexcept {
  static_assert(std::is_void_v<R>,
                "a function with a result names its documented failure value: guarded<R>(failure, body)");
  try {
    fail_if_asked(function);
    body();
  } catch (const abi::__forced_unwind&) {
    wait_for_process_end();
  } catch (...) {
    record_internal_failure(function);
  }
}

}  // namespace winsim
