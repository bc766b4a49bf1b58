// The Win32 types, records and constants winsim's exports use, written from the public
// documentation with the x64 widths (32-bit BOOL/LONG/DWORD/UINT, pointer-sized handles).
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int32_t;
using INT = int32_t;
using LONG = int32_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using WORD = uint16_t;
using ATOM = uint16_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using UINT_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using WCHAR = wchar_t;
using LPCWSTR = const wchar_t*;
using LPWSTR = wchar_t*;
using LPDWORD = DWORD*;
using HRESULT = int32_t;
using PWSTR = wchar_t*;

// Distinct handle types, so that the call log can tell a handle (logged signed, as Windows
// sign-extends them) from a plain address.
struct HWND__;
// These types are declared but never defined. A pointer to one converts implicitly to void* but
// not to a pointer to another, so passing an HHOOK where an HWND is expected does not compile.
struct HHOOK__;
struct HRGN__;
struct HDROP__;
struct HINSTANCE__;
using HWND = HWND__*;
using HHOOK = HHOOK__*;
using HRGN = HRGN__*;
using HDROP = HDROP__*;
using HINSTANCE = HINSTANCE__*;
// HANDLE is plain void*, so an HGLOBAL converts to it implicitly, while the way back needs a cast,
// as in LocalFree.
struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;  // a movable block's handle is not its address
using HANDLE = void*;

struct POINT {
  LONG x;
  LONG y;
};
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
// Four bytes of padding follow message so that wParam starts at 16. time at 32, pt at 36 and
// lPrivate at 44 then fill the record to 48 bytes.
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
  DWORD lPrivate;
};
// WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED carry a pointer to this record in lParam. The
// members end at byte 36, and pointer alignment rounds the size up to 40.
struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};
// WM_STYLECHANGING and WM_STYLECHANGED pass this in lParam, with GWL_STYLE or GWL_EXSTYLE in
// wParam telling which style word it describes.
struct STYLESTRUCT {
  DWORD styleOld;
  DWORD styleNew;
};
struct MSLLHOOKSTRUCT {
  POINT pt;
  DWORD mouseData;
  DWORD flags;
  DWORD time;
  ULONG_PTR dwExtraInfo;
};
// Header of a dropped-files block. pFiles is the byte offset from the start of this record to the
// file names, and fWide tells whether they are wide characters.
struct DROPFILES {
  DWORD pFiles;
  POINT pt;
  BOOL fNC;
  BOOL fWide;
};

// Callers lay these records out by the x64 ABI, so a member of the wrong width has to stop the
// build. Only sizes are checked here: swapping two members of equal width would still pass.
static_assert(sizeof(POINT) == 8 && sizeof(RECT) == 16 && sizeof(MSG) == 48, "x64 layout");
static_assert(sizeof(WINDOWPOS) == 40 && sizeof(MSLLHOOKSTRUCT) == 32, "x64 layout");
// The 16-byte identifier: Data1 to Data3 little-endian numbers, Data4 the last eight bytes as written.
struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  uint8_t Data4[8];
};

// pFrom and pTo are lists: each path ends in a null and one more null ends the list. After the
// 16-bit fFlags at 32, two bytes of padding put fAnyOperationsAborted at 36.
struct SHFILEOPSTRUCTW {
  HWND hwnd;
  UINT wFunc;
  LPCWSTR pFrom;
  LPCWSTR pTo;
  WORD fFlags;
  BOOL fAnyOperationsAborted;
  void* hNameMappings;
  LPCWSTR lpszProgressTitle;
};

// The caller sets cbSize to the size of the record. Padding after nShow and after dwHotKey keeps
// the pointers that follow them on 8-byte boundaries.
struct SHELLEXECUTEINFOW {
  DWORD cbSize;
  DWORD fMask;  // ULONG, 32 bits on Windows
  HWND hwnd;
  LPCWSTR lpVerb;
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  LPCWSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  void* lpIDList;
  LPCWSTR lpClass;
  void* hkeyClass;
  DWORD dwHotKey;
  // A union of hIcon and hMonitor on Windows; both are pointer-sized, so one member keeps the
  // layout.
  HANDLE hIconOrMonitor;
  HANDLE hProcess;
};

static_assert(sizeof(DROPFILES) == 20, "x64 layout");
static_assert(sizeof(SHFILEOPSTRUCTW) == 56, "x64 layout");
// hProcess is an output that callers read back, so its offset is checked as well as the total
// size.
static_assert(sizeof(SHELLEXECUTEINFOW) == 112 && offsetof(SHELLEXECUTEINFOW, hProcess) == 104, "x64 layout");
static_assert(sizeof(GUID) == 16, "x64 layout");

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
using HOOKPROC = LRESULT (*)(int, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

namespace win {

// Going through intptr_t keeps the sign: -1 becomes a handle with all 64 bits set, and value_of
// gives -1 back.
inline HWND hwnd_from(intptr_t v) { return reinterpret_cast<HWND>(v); }
inline intptr_t value_of(HWND h) { return reinterpret_cast<intptr_t>(h); }
// MAKELPARAM: two 16-bit values, the first in the low word (a point's x, a size's width).
inline LPARAM make_lparam(int lo, int hi) {
  // The masks drop the sign bits, so a negative low value cannot spill into the high word: (-1, 2)
  // gives 0x0002FFFF. The result is widened from 32 unsigned bits, so (5, -1) gives 0xFFFF0005, a
  // positive LPARAM; readers must sign-extend each half themselves.
  return static_cast<LPARAM>((static_cast<uint32_t>(hi & 0xFFFF) << 16) | (lo & 0xFFFF));
}

// Special window handles.
inline const HWND HWND_TOP = hwnd_from(0);
// These are inline const rather than constexpr because reinterpret_cast is not allowed in a
// constant expression.
inline const HWND HWND_BOTTOM = hwnd_from(1);
inline const HWND HWND_TOPMOST = hwnd_from(-1);
inline const HWND HWND_NOTOPMOST = hwnd_from(-2);
inline const HWND HWND_MESSAGE = hwnd_from(-3);

// Errors.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_CALL_NOT_IMPLEMENTED = 120;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_DISCARDED = 157;
constexpr DWORD ERROR_NOT_LOCKED = 158;
constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_INVALID_HOOK_HANDLE = 1404;
constexpr DWORD ERROR_INVALID_INDEX = 1413;
constexpr DWORD ERROR_HOOK_NEEDS_HMOD = 1428;
constexpr DWORD ERROR_INVALID_HOOK_FILTER = 1426;
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
constexpr DWORD ERROR_NOT_ENOUGH_QUOTA = 1816;
constexpr DWORD ERROR_INTERNAL_ERROR = 1359;

// HRESULTs.
constexpr HRESULT S_OK = 0;
// Failure codes have the top bit set and are negative as an HRESULT. The u suffix and the cast
// spell that conversion out.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
// 0x8007 marks a wrapped Win32 error: the low word 0x57 is 87, ERROR_INVALID_PARAMETER.
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

// Window styles.
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_CHILD = 0x40000000u;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_MINIMIZE = 0x20000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr DWORD WS_DISABLED = 0x08000000u;
constexpr DWORD WS_MAXIMIZE = 0x01000000u;
// The WS_EX_ bits belong to the separate word at GWL_EXSTYLE and must not be mixed with the WS_
// bits at GWL_STYLE.
constexpr DWORD WS_EX_TOPMOST = 0x00000008u;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010u;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020u;
constexpr DWORD WS_EX_LAYERED = 0x00080000u;

// Window data indexes.
constexpr int GWL_EXSTYLE = -20;
// The predefined indexes are negative because indexes from zero up address a window's own extra
// bytes.
constexpr int GWL_STYLE = -16;
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWLP_ID = -12;
constexpr int GWLP_USERDATA = -21;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
// The SWP_NO flags switch a step off, so a call with flags 0 moves, resizes and reorders the
// window.
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
// Suppresses WM_WINDOWPOSCHANGING for the call.
constexpr UINT SWP_NOSENDCHANGING = 0x0400;
constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;
constexpr int SW_FORCEMINIMIZE = 11;

// GetWindow / GetAncestor.
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;

// Messages.
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_STYLECHANGING = 0x007C;
constexpr UINT WM_STYLECHANGED = 0x007D;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_DESTROYCLIPBOARD = 0x0307;

// As a WM_NCHITTEST answer this sends the hit test on to windows beneath in the same thread. Being
// negative, it needs the signed LRESULT.
constexpr LRESULT HTTRANSPARENT = -1;
constexpr LRESULT HTCLIENT = 1;

// Windows uses the low four bits of WM_SYSCOMMAND's wParam itself, so mask with 0xFFF0 before
// comparing with these.
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_RESTORE = 0xF120;

constexpr int WH_MOUSE_LL = 14;
constexpr int HC_ACTION = 0;

}  // namespace win
