// advapi32: the current process's token and its user's security identifier in text form.
#include <cstdio>
#include <cstring>
#include <string>

#include "winsim/global_memory.h"
#include "winsim/kernel_objects.h"

using winsim::guarded;
using winsim::Lock;
using winsim::state_mutex;

namespace {

// Information class 1, the one class that GetTokenInformation below answers.
constexpr int kTokenUser = 1;
constexpr DWORD kInvalidSid = 1337;

// Sets the last error and returns FALSE, so a check can leave an export with a single return
// statement.
BOOL fail(DWORD error) {
  winsim::set_last_error(error);
  return 0;
}

// Callers hold the state mutex, because the object found belongs to the shared handle table. An
// unknown handle and a handle of another kind both give false.
bool is_token(HANDLE h) {
  const winsim::KernelObject* object = winsim::find_kernel_object(h);
  return object && object->kind == winsim::KernelObject::token;
}

}  // namespace

WINSIM_EXPORT BOOL OpenProcessToken(HANDLE process, DWORD access, HANDLE* token) noexcept {
  return guarded<BOOL>(0, [&]() -> BOOL {
    winsim::log_call("OpenProcessToken", process, access, token);
    if (process != winsim::current_process_handle()) {
      {
        // The lock covers just the look-up and is released before the call is recorded as
        // unimplemented. A bad handle sets ERROR_INVALID_HANDLE; a valid handle of another process
        // returns 0 without setting an error here.
        Lock lock(state_mutex());
        const winsim::KernelObject* object = winsim::find_kernel_object(process);
        if (!object || object->kind != winsim::KernelObject::process) return fail(win::ERROR_INVALID_HANDLE);
      }
      winsim::record_unimplemented("OpenProcessToken of another process");
      return 0;
    }
    if (!token) return fail(win::ERROR_INVALID_PARAMETER);
    if (winsim::injected_failure("OpenProcessToken")) return fail(win::ERROR_ACCESS_DENIED);
    Lock lock(state_mutex());
    *token = winsim::new_kernel_handle({winsim::KernelObject::token, nullptr});
    return 1;
  });
}

// TOKEN_USER: the identifier's address and attributes (16 bytes), the identifier right after.
// A buffer too small (the size probe: NULL and 0) answers FALSE with 122 and the size needed.
WINSIM_EXPORT BOOL GetTokenInformation(HANDLE token, int cls, void* buf, DWORD size, DWORD* needed) noexcept {
  return guarded<BOOL>(0, [&]() -> BOOL {
    winsim::log_call("GetTokenInformation", token, cls, buf, size, needed);
    {
      Lock lock(state_mutex());
      if (!is_token(token)) return fail(win::ERROR_INVALID_HANDLE);
    }
    if (cls != kTokenUser) {
      winsim::record_unimplemented("GetTokenInformation of a class other than TokenUser");
      return 0;
    }
    if (!needed) return fail(win::ERROR_INVALID_PARAMETER);
    if (winsim::injected_failure("GetTokenInformation")) return fail(win::ERROR_NOT_ENOUGH_MEMORY);
    const std::vector<uint8_t> sid = winsim::user_sid();
    // A user identifier with five sub-authorities takes 8 + 4 * 5 = 28 bytes, so the total is 44.
    const DWORD total = DWORD(16 + sid.size());
    *needed = total;
    // The size has already been stored by now, so a caller that fails here can allocate that much
    // and call again.
    if (!buf || size < total) return fail(win::ERROR_INSUFFICIENT_BUFFER);
    auto* bytes = static_cast<uint8_t*>(buf);
    // Clears the address and the attributes, so the attributes are reported as 0.
    std::memset(bytes, 0, 16);
    uint8_t* at = bytes + 16;
    // The stored address points into the caller's own buffer, so a copy of the buffer still refers
    // to the original. memcpy asks no alignment of the buffer.
    std::memcpy(bytes, &at, sizeof at);
    std::memcpy(at, sid.data(), sid.size());
    return 1;
  });
}

// "S-1-<authority>-<sub-authority>-...", in a block of the local heap that the caller frees.
WINSIM_EXPORT BOOL ConvertSidToStringSidW(const void* psid, wchar_t** out) noexcept {
  return guarded<BOOL>(0, [&]() -> BOOL {
    winsim::log_call("ConvertSidToStringSidW", psid, out);
    if (!psid || !out) return fail(win::ERROR_INVALID_PARAMETER);
    const auto* sid = static_cast<const uint8_t*>(psid);
    // Revision 1 and at most 15 sub-authorities, so the loop below reads no further than 8 + 4 *
    // 15 = 68 bytes.
    if (sid[0] != 1 || sid[1] > 15) return fail(kInvalidSid);
    if (winsim::injected_failure("ConvertSidToStringSidW")) return fail(win::ERROR_NOT_ENOUGH_MEMORY);
    uint64_t authority = 0;
    // The authority is six bytes, highest first: 0, 0, 0, 0, 0, 5 gives 5 and the text "S-1-5".
    for (int i = 2; i < 8; ++i) authority = (authority << 8) | sid[i];
    char part[32];
    std::snprintf(part, sizeof part, authority >= (uint64_t(1) << 32) ? "S-1-0x%llx" : "S-1-%llu",
                  static_cast<unsigned long long>(authority));
    std::string text = part;
    for (int i = 0; i < sid[1]; ++i) {
      uint32_t sub;
      // Sub-authorities are in the machine's byte order, unlike the authority: on a little-endian
      // machine bytes 20 02 00 00 are 0x220 and add "-544".
      std::memcpy(&sub, sid + 8 + 4 * i, 4);
      text += "-" + std::to_string(sub);
    }
    Lock lock(state_mutex());
    HGLOBAL block = winsim::global_alloc(0, (text.size() + 1) * sizeof(wchar_t));
    if (!block) return fail(win::ERROR_NOT_ENOUGH_MEMORY);
    auto* wide = reinterpret_cast<wchar_t*>(block);
    // The text is plain ASCII, so widening it char by char is exact.
    for (size_t i = 0; i < text.size(); ++i) wide[i] = wchar_t(text[i]);
    wide[text.size()] = L'\0';
    *out = wide;
    return 1;
  });
}
