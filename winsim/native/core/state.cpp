// Process-wide bookkeeping of the stand-in: the per-thread last error, the call log, the list of
// calls into behaviour not written yet and of the caller's faults, which library exports (and
// hides) which function, and the task allocator's blocks.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "winsim/control.h"
#include "winsim/core.h"
#include "state.h"

namespace winsim {
namespace {

// A reset clears every thread's last error: a thread's value counts only if it was set after the
// latest reset.
std::atomic<uint64_t> g_reset_generation{1};
// Generation 0 never matches, as the counter starts at 1 and only grows, so a thread that has set
// nothing reads 0.
struct ThreadError {
  DWORD value = 0;
  uint64_t generation = 0;
};
thread_local ThreadError t_last_error;

// Guarded by state_mutex(). A reset empties everything here except `exports`.
struct Registry {
  std::vector<std::string> calls;
  std::vector<std::string> unimplemented;
  std::vector<std::string> faults;
  std::map<void*, size_t> task_blocks;  // live block -> size
  std::set<void*> task_freed;           // freed and not handed out again
  std::map<std::string, std::set<std::string>> exports;  // library -> names
  std::set<std::pair<std::string, std::string>> hidden;
};

Registry& registry() {
  static Registry* r = new Registry;  // never destroyed: exports may run during process exit
  return *r;
}

// Folds ASCII letters only, whatever the locale: "KERNEL32.dll" becomes "kernel32.dll". It is
// applied to library names; export names stay case-sensitive.
std::string lower(const char* s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// Works byte by byte: a newline becomes \x0a, and a two-byte UTF-8 character becomes two \x
// escapes.
void append_py_string(std::string& out, const std::string& s) {
  out += '\'';
  for (unsigned char c : s) {
    if (c == '\\' || c == '\'') {
      out += '\\';
      out += char(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += char(c);
    } else {
      char esc[8];
      snprintf(esc, sizeof esc, "\\x%02x", c);
      out += esc;
    }
  }
  out += '\'';
}

}  // namespace

// A reset cannot reach other threads' thread_local values, so it makes them stale instead: an
// error set in generation 1 reads as 0 once the counter is 2.
DWORD last_error() {
  return t_last_error.generation == g_reset_generation.load() ? t_last_error.value : 0;
}
void set_last_error(DWORD code) { t_last_error = {code, g_reset_generation.load()}; }

// Not recursive: the record, register and task functions here lock it themselves and must be
// called with it free. last_error and set_last_error do not use it.
std::mutex& state_mutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

void record_call(std::string entry) {
  Lock lock(state_mutex());
  registry().calls.push_back(std::move(entry));
}

void record_unimplemented(const char* what) {
  {
    Lock lock(state_mutex());
    registry().unimplemented.emplace_back(what);
  }
  // Overwrites the calling thread's last error, so a caller wanting another code must set it
  // afterwards.
  set_last_error(win::ERROR_CALL_NOT_IMPLEMENTED);
}

void record_fault(std::string what) {
  Lock lock(state_mutex());
  registry().faults.push_back(std::move(what));
}

void* task_alloc(size_t bytes) {
  // malloc(0) may return null, which would look like a failure, so one byte is requested; the size
  // recorded is still the 0 asked for.
  void* block = std::malloc(bytes ? bytes : 1);
  if (!block) return nullptr;
  Lock lock(state_mutex());
  registry().task_blocks[block] = bytes;
  // malloc can reuse a freed address; without this erase the address would stay listed as freed
  // while it is live again.
  registry().task_freed.erase(block);
  return block;
}

TaskFree task_free(void* block) {
  Lock lock(state_mutex());
  auto& r = registry();
  auto it = r.task_blocks.find(block);
  // Null is never recorded, so it counts as foreign.
  if (it == r.task_blocks.end()) return r.task_freed.count(block) ? TaskFree::freed_before : TaskFree::foreign;
  r.task_blocks.erase(it);
  // Recorded before std::free: from then on another thread's malloc may return this address, and
  // its task_alloc must find the books already updated.
  r.task_freed.insert(block);
  std::free(block);
  return TaskFree::freed;
}

std::string guid_text(const GUID& g) {
  // The text is 38 characters, 39 with the terminator.
  char text[40];
  snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
           g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

void register_library(const char* library, const char* const* exports, size_t count) {
  Lock lock(state_mutex());
  auto& names = registry().exports[lower(library)];
  // Adds to the names already there, so a library may register in several calls.
  names.insert(exports, exports + count);
}

namespace {
std::vector<void (*)()>& reset_steps() {
  static auto* steps = new std::vector<void (*)()>;  // never destroyed, like the registry
  return *steps;
}
}  // namespace

void register_reset(void (*step)()) {
  Lock lock(state_mutex());
  reset_steps().push_back(step);
}

void run_registered_resets() {
  std::vector<void (*)()> steps;
  {
    Lock lock(state_mutex());
    // Copied so that the steps run with the lock released; reset_view, for one, takes it itself
    // and would deadlock otherwise.
    steps = reset_steps();
  }
  for (auto step : steps) step();
}

void append_text_literal(std::string& out, const wchar_t* text, size_t n) {
  out += '\'';
  // The length comes from `n`, not a terminator, so an embedded zero is written as \x00.
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = static_cast<uint32_t>(text[i]);
    if (c == '\\' || c == '\'') {
      out += '\\';
      out += char(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += char(c);
    } else {
      // Python rejects \U escapes above 0x10FFFF, so such a value becomes the replacement
      // character.
      if (c > 0x10FFFF) c = 0xFFFD;
      char esc[12];
      if (c < 0x100)
        snprintf(esc, sizeof esc, "\\x%02x", c);
      else if (c < 0x10000)
        snprintf(esc, sizeof esc, "\\u%04x", c);
      else
        snprintf(esc, sizeof esc, "\\U%08x", c);
      out += esc;
    }
  }
  out += '\'';
}

void reset_state() {
  Lock lock(state_mutex());
  auto& r = registry();
  r.calls.clear();
  r.unimplemented.clear();
  r.faults.clear();
  r.hidden.clear();
  // Blocks a caller leaked before the reset go with it; a later free of one counts as foreign.
  for (auto& [block, size] : r.task_blocks) std::free(block);
  r.task_blocks.clear();
  r.task_freed.clear();
  // Invalidates the last error stored by every thread.
  ++g_reset_generation;
}

// Returns the length without the terminator and writes only if everything fits: 5 characters need
// a `cap` of 6. A caller can ask with a null buffer first, then allocate the length plus one.
size_t copy_out(const std::string& text, char* buf, size_t cap) {
  if (buf && cap > text.size()) {
    text.copy(buf, text.size());
    buf[text.size()] = '\0';
  }
  return text.size();
}

}  // namespace winsim

using namespace winsim;

uint32_t winsim_get_last_error(void) {
  return guarded<uint32_t>(0, [&]() -> uint32_t {
    return last_error();
  });
}

uint32_t winsim_set_last_error(uint32_t code) {
  return guarded<uint32_t>(0, [&]() -> uint32_t {
    // Read through last_error, so a value from before a reset is returned as 0.
    DWORD old = last_error();
    set_last_error(code);
    return old;
  });
}

int winsim_export_available(const char* library, const char* name) {
  return guarded<int>(0, [&]() -> int {
    Lock lock(state_mutex());
    auto& r = registry();
    auto lib = r.exports.find(lower(library));
    // -1 means the library is unknown, 0 that the name is not exported or is hidden, 1 that it is
    // available.
    if (lib == r.exports.end()) return -1;
    if (!lib->second.count(name)) return 0;
    return r.hidden.count({lib->first, name}) ? 0 : 1;
  });
}

void winsim_hide_export(const char* library, const char* name) {
  guarded<void>([&] {
    Lock lock(state_mutex());
    // Nothing is checked against `exports`, so a name can be hidden before its library registers.
    registry().hidden.insert({lower(library), name});
  });
}

namespace {

// A list of texts of the registry, as a Python literal.
template <class Texts>
std::string text_list(const Texts& texts) {
  std::string text = "[";
  {
    // `texts` refers to a live registry list, so it is read only under this lock.
    Lock lock(state_mutex());
    for (const auto& item : texts) {
      append_py_string(text, item);
      // Python accepts the trailing comma, as in ['a', 'b', ], so the last item needs no special
      // case.
      text += ", ";
    }
  }
  return text + "]";
}

}  // namespace

size_t winsim_calls(char* buf, size_t cap) {
  return guarded<size_t>(0, [&]() -> size_t {
    std::string text = "[";
    {
      Lock lock(state_mutex());
      // Entries are joined as they are, without the quoting text_list applies, so each must
      // already be a Python expression.
      for (const auto& entry : registry().calls) text += entry + ", ";
    }
    text += "]";
    return copy_out(text, buf, cap);
  });
}

void winsim_clear_calls(void) {
  guarded<void>([&] {
    Lock lock(state_mutex());
    registry().calls.clear();
  });
}

size_t winsim_unimplemented(char* buf, size_t cap) {
  return guarded<size_t>(0, [&]() -> size_t {
    return copy_out(text_list(registry().unimplemented), buf, cap);
  });
}

void winsim_clear_unimplemented(void) {
  guarded<void>([&] {
    Lock lock(state_mutex());
    registry().unimplemented.clear();
  });
}

size_t winsim_faults(char* buf, size_t cap) {
  return guarded<size_t>(0, [&]() -> size_t {
    return copy_out(text_list(registry().faults), buf, cap);
  });
}

void winsim_clear_faults(void) {
  guarded<void>([&] {
    Lock lock(state_mutex());
    registry().faults.clear();
  });
}

size_t winsim_task_blocks(char* buf, size_t cap) {
  return guarded<size_t>(0, [&]() -> size_t {
    std::string text = "[";
    {
      Lock lock(state_mutex());
      // Lists live blocks only, as (address, size) pairs in decimal.
      for (const auto& [block, size] : registry().task_blocks)
        text += "(" + std::to_string(reinterpret_cast<uintptr_t>(block)) + ", " + std::to_string(size) + "), ";
    }
    text += "]";
    return copy_out(text, buf, cap);
  });
}
