// The control API: what tests and demos use to steer and observe the stand-in desktop.
// Text results are Python literals written into a caller's buffer; each returns the length it
// needs (without the NUL), so a caller whose buffer is too small asks again.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINSIM_CONTROL extern "C" __attribute__((visibility("default")))

WINSIM_CONTROL void winsim_reset(void);
WINSIM_CONTROL uint32_t winsim_get_last_error(void);
WINSIM_CONTROL uint32_t winsim_set_last_error(uint32_t code);

// 1: the library (loaded) exports the name and it is not hidden; 0: it does not;
// -1: no library of that name has been loaded.
WINSIM_CONTROL int winsim_export_available(const char* library, const char* name);
WINSIM_CONTROL void winsim_hide_export(const char* library, const char* name);

WINSIM_CONTROL size_t winsim_calls(char* buf, size_t cap);
WINSIM_CONTROL void winsim_clear_calls(void);
WINSIM_CONTROL size_t winsim_unimplemented(char* buf, size_t cap);
WINSIM_CONTROL void winsim_clear_unimplemented(void);
