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
// The next call of the export or control entry `function` fails inside winsim, as a C++
// exception there would: a recorded fault, and the function's documented failure value.
WINSIM_CONTROL void winsim_fail_inside(const char* function);

WINSIM_CONTROL size_t winsim_calls(char* buf, size_t cap);
WINSIM_CONTROL void winsim_clear_calls(void);
WINSIM_CONTROL size_t winsim_unimplemented(char* buf, size_t cap);
WINSIM_CONTROL void winsim_clear_unimplemented(void);
// Faults of the caller that winsim recorded instead of acting on (a double free, a foreign pointer).
WINSIM_CONTROL size_t winsim_faults(char* buf, size_t cap);
WINSIM_CONTROL void winsim_clear_faults(void);
// The task allocator's live blocks: [(address, bytes), ...].
WINSIM_CONTROL size_t winsim_task_blocks(char* buf, size_t cap);

// The desktop. Window handles are passed as their 32-bit value; parent 0 means the desktop and
// 0xFFFFFFFD (HWND_MESSAGE) the message-only windows. A rectangle is in the parent's client
// coordinates (screen coordinates at top level), as CreateWindowEx takes it.
WINSIM_CONTROL uint32_t winsim_desktop_window(void);
WINSIM_CONTROL uint32_t winsim_create_window(const wchar_t* cls, const wchar_t* title, uint32_t parent,
                                             uint32_t owner, uint32_t thread_id, uint32_t process_id,
                                             int32_t left, int32_t top, int32_t right, int32_t bottom,
                                             uint32_t style, uint32_t exstyle, void* proc);
WINSIM_CONTROL int winsim_destroy_window(uint32_t hwnd);
WINSIM_CONTROL size_t winsim_describe_window(uint32_t hwnd, char* buf, size_t cap);
WINSIM_CONTROL size_t winsim_z_order(uint32_t parent, char* buf, size_t cap);
WINSIM_CONTROL size_t winsim_describe_region(uint32_t hrgn, char* buf, size_t cap);
WINSIM_CONTROL size_t winsim_regions(char* buf, size_t cap);
WINSIM_CONTROL void winsim_set_cursor_pos(int32_t x, int32_t y);
WINSIM_CONTROL void winsim_set_input_desktop(int is_input);
WINSIM_CONTROL int winsim_set_window_dpi(uint32_t hwnd, uint32_t dpi);
WINSIM_CONTROL uint32_t winsim_class_atom(const wchar_t* cls);
WINSIM_CONTROL uint32_t winsim_active_window(void);
WINSIM_CONTROL int winsim_input_attached(uint32_t thread_a, uint32_t thread_b);
WINSIM_CONTROL void winsim_give_thread_queue(uint32_t thread_id);

// Input, hooks, queues, timers and drops.
// Runs the WH_MOUSE_LL chain for one mouse event (time 0: the desktop's clock); 1 if a hook
// swallowed it. A hook of another thread runs inside that thread's GetMessageW; one that does
// not answer within the hook timeout (1000 ms) is removed, as on Windows.
WINSIM_CONTROL int winsim_inject_mouse(uint32_t message, int32_t x, int32_t y, uint32_t mouse_data,
                                       uint32_t flags, uint32_t time, uint64_t extra);
WINSIM_CONTROL void winsim_set_hook_timeout(uint32_t ms);
WINSIM_CONTROL size_t winsim_hooks(char* buf, size_t cap);  // [(hook, thread), ...] newest first
// Makes one WM_TIMER pending for every thread timer (of one thread, or all for 0).
WINSIM_CONTROL int winsim_fire_timers(uint32_t thread_id);
WINSIM_CONTROL size_t winsim_timers(uint32_t thread_id, char* buf, size_t cap);  // [(id, ms, pending), ...]
WINSIM_CONTROL int winsim_post_thread_message(uint32_t thread_id, uint32_t message, uint64_t wparam,
                                              int64_t lparam);
// Posts WM_DROPFILES to a window that accepts files; returns the HDROP (0: no drop).
// names: UTF-16 paths, each NUL-ended, then one more NUL.
WINSIM_CONTROL uint32_t winsim_drop_files(uint32_t hwnd, const uint16_t* names_utf16, size_t units, int32_t x,
                                          int32_t y, int nc);
WINSIM_CONTROL size_t winsim_drops(char* buf, size_t cap);  // HDROPs not yet freed

// Known folders, by the identifier's 16 bytes (the GUID record's layout). SHGetKnownFolderPath
// answers `status`, with a buffer holding `path` when path is not NULL (status 0 needs a path);
// forgetting one makes its identifier unknown (E_INVALIDARG). 0 when status 0 comes without path.
WINSIM_CONTROL int winsim_set_known_folder(const uint8_t* id, const wchar_t* path, int32_t status);
WINSIM_CONTROL void winsim_forget_known_folder(const uint8_t* id);

// The nth call of `function` from now on fails as it would when memory is short (GlobalAlloc,
// GlobalLock, SetClipboardData, RegisterClipboardFormatW); several requests may wait at once.
WINSIM_CONTROL void winsim_fail_call(const char* function, uint32_t nth);

// The global heap: [(handle, bytes, lock count, 'caller' or 'clipboard'), ...] of live blocks, and
// one block's bytes as a Python bytes literal ('None' for no live block).
WINSIM_CONTROL size_t winsim_global_blocks(char* buf, size_t cap);
WINSIM_CONTROL size_t winsim_global_data(uint64_t handle, char* buf, size_t cap);

// The clipboard: hold it open as another program would (0 when a thread has it open), describe
// it ({'open_by': thread, 'test' or 0, 'owner': window, 'formats': {format: handle}}), place
// bytes under a format as another program would (the new block's handle; 0 while it is open),
// and the number of a registered format's name (registered on first use, not logged).
WINSIM_CONTROL int winsim_hold_clipboard(int hold);
WINSIM_CONTROL size_t winsim_clipboard(char* buf, size_t cap);
WINSIM_CONTROL uint64_t winsim_put_clipboard(uint32_t format, const uint8_t* bytes, size_t size);
WINSIM_CONTROL uint32_t winsim_clipboard_format(const wchar_t* name);

// The recycle bin: the folder FO_DELETE moves items into (NULL or "": the default one, under the
// host's temporary folder), {'folder': text, 'items': [(original, path in the bin), ...]}, and
// what the next file operation answers instead of acting (its result and aborted flag).
WINSIM_CONTROL void winsim_set_recycle_folder(const wchar_t* folder);
WINSIM_CONTROL size_t winsim_recycle_bin(char* buf, size_t cap);
WINSIM_CONTROL void winsim_set_file_operation_outcome(int32_t result, int aborted);
// GDI. An icon made from pixels, as an icon handle (0 when the arguments make none): `bgra` holds
// width*height pixels, four bytes each (B, G, R, A), rows from the top, or is NULL for a
// monochrome icon; `mask` holds one byte per pixel (non-zero: 1), width*height for a colour icon
// and width*2*height (AND mask above XOR mask) for a monochrome one, or is NULL for none.
WINSIM_CONTROL uint32_t winsim_make_icon(int32_t width, int32_t height, const uint8_t* bgra, const uint8_t* mask);
// The live GDI objects: {'icons': [...], 'bitmaps': [...], 'dcs': [...]}.
WINSIM_CONTROL size_t winsim_gdi_objects(char* buf, size_t cap);
// The shell's icon for a path (its exact text): a large and a jumbo picture, each edge*edge BGRA
// pixels with an optional mask as winsim_make_icon takes them; the new system image list index,
// or -1 when the arguments make no icon.
WINSIM_CONTROL int32_t winsim_set_shell_icon(const wchar_t* path, int32_t large_edge, const uint8_t* large_bgra,
                                             const uint8_t* large_mask, int32_t jumbo_edge,
                                             const uint8_t* jumbo_bgra, const uint8_t* jumbo_mask);
// One more icon resource of a file (its exact text), with its resource identifier, for
// ExtractIconExW; the icon's position in the file, or -1 when the arguments make no icon.
WINSIM_CONTROL int32_t winsim_add_file_icon(const wchar_t* path, int32_t resource_id, int32_t edge,
                                            const uint8_t* bgra, const uint8_t* mask);

// Kernel objects and the user: the type GetDriveTypeW answers for a root ("C:\\", compared
// without regard to case); whether the user declines elevation; the live handles as
// [(handle, 'token' or 'process', process id or 0), ...].
WINSIM_CONTROL void winsim_set_drive_type(const wchar_t* root, uint32_t type);
WINSIM_CONTROL void winsim_refuse_elevation(int refuse);
WINSIM_CONTROL size_t winsim_kernel_handles(char* buf, size_t cap);
// The text form of the identifier of the user the process runs as ('S-1-5-21-...').
WINSIM_CONTROL size_t winsim_user_sid(char* buf, size_t cap);
// COM objects that winsim handed out since the reset: [{'id', 'kind', 'refs', 'destroyed',
// 'interfaces': {name: address}}, ...] in order of making. `refs` counts the references held by
// callers; an object a caller created is destroyed when it drops to 0.
WINSIM_CONTROL size_t winsim_com_objects(char* buf, size_t cap);
// From now until the reset, the entry "IShellWindows::FindWindowSW" (or "CoCreateInstance", or
// "<interface>::QueryInterface") answers `status` and hands out no object (see winsim/com.h).
WINSIM_CONTROL void winsim_com_force(const char* entry_name, int32_t status);
// The shell's desktop view as FindWindowSW finds it: without `present` the shell has no desktop
// window (S_FALSE); otherwise its window handle, view mode (FVM_ICON 1, ...), icon size and
// icon spacing. A fresh desktop has none.
WINSIM_CONTROL void winsim_set_desktop_view(int present, uint32_t hwnd, int32_t mode, int32_t icon_size,
                                            int32_t spacing_x, int32_t spacing_y);

// Displays. A fresh desktop has one primary monitor (0, 0, 1920, 1080) with the work area
// (0, 0, 1920, 1040) at 96 DPI, system DPI 96, no wallpaper, the icon-title font "Segoe UI" of
// height -12 and weight 400 at 96 DPI, and a black desktop colour.
WINSIM_CONTROL void winsim_clear_monitors(void);
// Adds a monitor after the others (EnumDisplayMonitors reports them in this order) and returns its
// HMONITOR. GetDpiForMonitor answers dpi_status with `dpi`; without info_available
// GetMonitorInfoW fails for it.
WINSIM_CONTROL uintptr_t winsim_add_monitor(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                            int32_t work_left, int32_t work_top, int32_t work_right,
                                            int32_t work_bottom, int primary, uint32_t dpi, int32_t dpi_status,
                                            int info_available);
WINSIM_CONTROL void winsim_set_system_dpi(uint32_t dpi);
WINSIM_CONTROL void winsim_set_wallpaper(const wchar_t* path);
// The icon-title font at 96 DPI; SystemParametersInfoForDpi scales its height.
WINSIM_CONTROL void winsim_set_icon_title_font(const wchar_t* face, int32_t height, int32_t weight);
WINSIM_CONTROL void winsim_set_desktop_color(uint32_t colorref);
