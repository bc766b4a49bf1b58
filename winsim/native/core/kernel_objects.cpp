// Kernel objects behind handles, started processes, the drive table, the process's user and the
// elevation answer; and the control API's view of them.
#include "winsim/kernel_objects.h"

#include <cerrno>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "winsim/control.h"
#include "winsim/desktop.h"
#include "winsim/recycle_bin.h"

// Keeps process and token handles in one table, and starts, polls and reaps the host processes
// behind them. start_process spawns a child, new_kernel_handle stores an object that may carry
// one, and poll_process collects the exit code without waiting. Closing a handle or resetting
// hands a child that still runs to a detached thread. The same state holds the drive types and the
// elevation answer; the reset and the exports that use it take the state lock, the helpers between
// them do not.
extern char** environ;

namespace winsim {
namespace {

struct KernelState {
  std::map<uintptr_t, KernelObject> handles;
  uintptr_t next_handle = 0x50000004;  // apart from window and global-heap handles
  std::map<std::wstring, UINT> drives;  // folded root -> type
  bool refuse_elevation = false;
};

KernelState& kernel() {
  static KernelState* k = new KernelState;  // never destroyed: exports may run during process exit
  return *k;
}

// A process whose handle is gone is reaped by a thread of its own when it ends, so that it never
// lingers as a zombie; it is not stopped.
void reap_later(const std::shared_ptr<StartedProcess>& process) {
  // Polling first matters: a child that has ended is collected here, and its pid must not be
  // waited for again, since the host may give the number to another process.
  poll_process(*process);
  if (process->exited) return;
  pid_t pid = process->pid;
  std::thread([pid] {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

void reset_kernel() {
  Lock lock(state_mutex());
  for (auto& [handle, object] : kernel().handles)
    if (object.started) reap_later(object.started);
  // Replacing the whole state also restarts the handle numbers at 0x50000004. The running children
  // must be handed over before this, while the table still lists them.
  kernel() = KernelState{};
}

struct Registration {
  Registration() { register_reset(&reset_kernel); }
} registration;

// The seed changes the starting value, so user_sid can draw three different numbers from one name.
// The multiplication wraps modulo 2 to the 32nd.
uint32_t fnv1a(const std::string& text, uint32_t seed) {
  uint32_t h = 2166136261u ^ seed;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

}  // namespace

HANDLE new_kernel_handle(KernelObject object) {
  uintptr_t h = kernel().next_handle;
  kernel().next_handle += 4;
  kernel().handles.emplace(h, std::move(object));
  return reinterpret_cast<HANDLE>(h);
}

KernelObject* find_kernel_object(HANDLE h) {
  auto it = kernel().handles.find(reinterpret_cast<uintptr_t>(h));
  return it == kernel().handles.end() ? nullptr : &it->second;
}

bool close_kernel_handle(HANDLE h) {
  auto it = kernel().handles.find(reinterpret_cast<uintptr_t>(h));
  if (it == kernel().handles.end()) return false;
  if (it->second.started) reap_later(it->second.started);
  kernel().handles.erase(it);
  return true;
}

void poll_process(StartedProcess& process) {
  if (process.exited) return;
  int status = 0;
  // With WNOHANG the call returns 0 while the child runs, and the record is then left as it was.
  // After success the exited flag stops further waits, because a child can be collected only once.
  pid_t done = waitpid(process.pid, &status, WNOHANG);
  if (done != process.pid) return;
  process.exited = true;
  // A program ended by a signal reports 128 plus the signal, as a shell does.
  process.exit_code = WIFEXITED(status) ? DWORD(WEXITSTATUS(status)) : DWORD(128 + WTERMSIG(status));
}

std::shared_ptr<StartedProcess> start_process(const std::string& file, const std::vector<std::string>& args,
                                              DWORD& error) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(file.c_str()));
  // The array borrows the strings' own buffers, so file and args must stay unchanged until the
  // spawn returns.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns the error number instead of setting errno. It searches PATH when file has
  // no slash, and the child gets this process's environment.
  const int failed = posix_spawnp(&pid, file.c_str(), nullptr, nullptr, argv.data(), environ);
  if (failed) {
    error = failed == ENOENT || failed == ENOTDIR ? win::ERROR_FILE_NOT_FOUND : win::ERROR_ACCESS_DENIED;
    return nullptr;
  }
  auto process = std::make_shared<StartedProcess>();
  process->pid = pid;
  return process;
}

// Splits at blanks outside quotes. Before a quote, each pair of backslashes gives one, and an odd
// one left over makes the quote literal; elsewhere backslashes stand for themselves. For example,
// a\\"b c" has two backslashes before the quote: one is kept, the quote opens, and the result is
// the single argument a\b c. A bare "" gives an empty argument, and null gives no arguments.
std::vector<std::wstring> split_command_line(const wchar_t* params) {
  std::vector<std::wstring> args;
  if (!params) return args;
  const wchar_t* p = params;
  for (;;) {
    while (*p == L' ' || *p == L'\t') ++p;
    if (!*p) break;
    std::wstring arg;
    bool quoted = false;
    for (; *p && (quoted || (*p != L' ' && *p != L'\t'));) {
      size_t slashes = 0;
      while (*p == L'\\') {
        ++slashes;
        ++p;
      }
      if (*p == L'"') {
        arg.append(slashes / 2, L'\\');
        if (slashes % 2) {
          arg += L'"';  // an escaped quote
          ++p;
        } else if (quoted && p[1] == L'"') {
          arg += L'"';  // "" inside quotes: one quote, still quoted
          p += 2;
        } else {
          quoted = !quoted;
          ++p;
        }
      } else {
        arg.append(slashes, L'\\');
        // The test is repeated because the backslashes just passed may have led to the end of the
        // text or to a blank that ends the argument.
        if (*p && (quoted || (*p != L' ' && *p != L'\t'))) arg += *p++;
      }
    }
    args.push_back(arg);
  }
  return args;
}

UINT drive_type(const std::wstring& root) {
  // The setter folds the root in the same way, so both use the same key. A root that was never set
  // gives 1.
  auto it = kernel().drives.find(fold_case(root.c_str()));
  return it == kernel().drives.end() ? 1 : it->second;
}

bool elevation_refused() { return kernel().refuse_elevation; }

std::vector<uint8_t> user_sid() {
  const uid_t uid = getuid();
  std::string name = std::to_string(uid);
  if (const passwd* entry = getpwuid(uid)) name = entry->pw_name;
  // The values depend only on the user's name and uid, so they stay the same between runs; uid 501
  // gives a last part of 1501. Without a passwd entry the uid's digits serve as the name.
  const uint32_t sub[5] = {21, fnv1a(name, 1), fnv1a(name, 2), fnv1a(name, 3), 1000u + uint32_t(uid)};
  std::vector<uint8_t> sid = {1, 5, 0, 0, 0, 0, 0, 5};  // revision 1, five sub-authorities, NT authority
  for (uint32_t s : sub)
    for (int i = 0; i < 4; ++i) sid.push_back(uint8_t(s >> (8 * i)));
  return sid;
}

}  // namespace winsim

using winsim::kernel;
using winsim::Lock;
using winsim::state_mutex;

void winsim_set_drive_type(const wchar_t* root, uint32_t type) {
  winsim::guarded<void>([&] {
    if (!root) return;
    Lock lock(state_mutex());
    kernel().drives[winsim::fold_case(root)] = type;
  });
}

void winsim_refuse_elevation(int refuse) {
  winsim::guarded<void>([&] {
    Lock lock(state_mutex());
    kernel().refuse_elevation = refuse != 0;
  });
}

size_t winsim_kernel_handles(char* buf, size_t cap) {
  return winsim::guarded<size_t>(0, [&]() -> size_t {
    std::string text = "[";
    {
      Lock lock(state_mutex());
      for (const auto& [handle, object] : kernel().handles) {
        // An object of kind process must carry a started process, since its pid is read without a
        // check.
        text += "(" + std::to_string(handle) + ", " +
                (object.kind == winsim::KernelObject::process
                     ? "'process', " + std::to_string(object.started->pid)
                     : std::string("'token', 0")) + "), ";
      }
    }
    return winsim::copy_out(text + "]", buf, cap);
  });
}

size_t winsim_user_sid(char* buf, size_t cap) {
  return winsim::guarded<size_t>(0, [&]() -> size_t {
    const std::vector<uint8_t> sid = winsim::user_sid();
    std::string text = "S-1-" + std::to_string(sid[7]);
    for (int i = 0; i < sid[1]; ++i) {
      uint32_t sub = 0;
      // The parts follow the 8 header bytes, lowest byte first, so they are read from the top byte
      // down: DD 05 00 00 gives 1501.
      for (int b = 3; b >= 0; --b) sub = (sub << 8) | sid[8 + 4 * i + b];
      text += "-" + std::to_string(sub);
    }
    return winsim::copy_out("'" + text + "'", buf, cap);
  });
}
