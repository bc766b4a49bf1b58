"""Differences between Wine and winsim that are understood: {(function, scenario): (verdict,
reason)}. The verdict is "winsim differs" (a simplification winsim/README.md lists) or "Wine
departs from the documentation" (winsim follows Microsoft's documentation instead, as
winsim/DOCUMENTED.md records it). A difference not listed here fails the run, and so does an entry
that no longer differs."""

WINE_DEPARTS = "Wine departs from the documentation"
WINSIM_DIFFERS = "winsim differs"

# The documentation names no last error for these; winsim sets the 1400 that Windows' own handle
# check sets (GetWindowRect and SetWindowRgn document it), Wine leaves the value alone. No caller
# may rely on either.
_HANDLE_CHECK = (WINSIM_DIFFERS, "undocumented last error: winsim sets 1400 as Windows' handle check does, "
                 "Wine leaves it untouched")

# Windows' default metrics make a minimised window 160x28; Wine's make it 160x24.
_ICONIC = (WINSIM_DIFFERS, "the iconic size follows the system metrics: winsim uses Windows' default 160x28, "
           "Wine's metrics give 160x24")

_ATTACH = (WINE_DEPARTS, "Microsoft's documentation names no code; winsim's record (DOCUMENTED.md, observed "
           "on Windows) gives 87 (ERROR_INVALID_PARAMETER), Wine answers 5")

KNOWN = {
    ("ShowWindow", "invalid window"): _HANDLE_CHECK,
    ("SetWindowPos", "invalid window"): _HANDLE_CHECK,
    ("GetWindowRect", "invalid window"): _HANDLE_CHECK,
    ("ShowWindow", "SW_MINIMIZE"): _ICONIC,
    ("ShowWindow", "SW_MINIMIZE, popup under a host"): _ICONIC,
    ("DefWindowProcW", "WM_SYSCOMMAND SC_MINIMIZE"): _ICONIC,
    ("ShowWindow", "SW_HIDE, not the active window"): (
        WINE_DEPARTS, "Microsoft's ShowWindow documentation names no flags; winsim's record (DOCUMENTED.md, "
        "observed on Windows) adds SWP_NOACTIVATE|SWP_NOZORDER when the window hidden is not the active one, "
        "and winsim keeps that; Wine adds them for child windows only"),
    ("ShowWindow", "SW_HIDE, the active window"): (
        WINSIM_DIFFERS, "winsim's WM_WINDOWPOSCHANGED reports the z-order as unchanged (SWP_NOZORDER) when "
        "it is; Wine leaves the flag out when the active window is hidden and another is activated"),
    ("EnumChildWindows", "invalid window"): _HANDLE_CHECK,
    ("FindWindowExW", "invalid parent"): _HANDLE_CHECK,
    ("GetAncestor", "invalid window"): _HANDLE_CHECK,
    ("IsWindowVisible", "invalid window"): _HANDLE_CHECK,
    ("IsIconic", "invalid window"): _HANDLE_CHECK,
    ("SHGetKnownFolderPath", "an unknown identifier"): (
        WINE_DEPARTS, "an identifier the system does not know gives E_INVALIDARG; Wine answers "
        "HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), which the documentation keeps for a folder that does not "
        "exist"),
    ("SetWindowsHookExW", "WH_MOUSE_LL for one thread"): (
        WINE_DEPARTS, "WH_MOUSE_LL is documented as global only; the system's code for a thread-specific "
        "request is ERROR_GLOBAL_ONLY_HOOK (1429), where Wine answers 87"),
    ("AttachThreadInput", "detach again"): _ATTACH,
    ("AttachThreadInput", "a thread to itself"): _ATTACH,
    ("GetDriveTypeW", "a folder, not a root"): (
        WINE_DEPARTS, "the documentation asks for a root directory and answers DRIVE_NO_ROOT_DIR (1) for a "
        "path that is not one; Wine answers the type of the drive the folder is on"),
    ("GetDpiForMonitor", "a NULL pointer"): (
        WINE_DEPARTS, "a bad pointer is documented to give E_INVALIDARG; Wine answers "
        "HRESULT_FROM_WIN32(ERROR_INVALID_ADDRESS)"),
    ("GetDIBits", "four lines from line 4, top-down"): (
        WINSIM_DIFFERS, "GetDIBits' documentation does not say which rows a start line names in a top-down DIB; "
        "winsim counts it from the DIB's first row (the top), Wine counts scan lines from the bottom of the "
        "bitmap, as for a bottom-up DIB"),
    ("SHFileOperationW", "FO_DELETE of three items, the second missing"): (
        WINSIM_DIFFERS, "the documentation does not say what happens to the other items when one is missing; "
        "winsim looks at every item first and moves none (2), Wine moves the items before the missing one"),
    ("SHObjectProperties", "SHOP_FILEPATH of a file that does not exist"): (
        WINE_DEPARTS, "SHObjectProperties (shlobj_core.h) answers TRUE only if the Properties command is "
        "successfully invoked, which it cannot be on an item that does not exist; Wine answers TRUE for any "
        "path, winsim FALSE with last error 2"),
    ("OpenClipboard", "while another thread has it open"): (
        WINE_DEPARTS, "OpenClipboard fails while another window or thread has the clipboard open, an open with "
        "NULL being tied to the task that made it (the reference, from the documentation); Wine lets a second "
        "thread open it when neither gave a window"),
    ("EmptyClipboard", "while another thread has it open"): (
        WINE_DEPARTS, "the thread's OpenClipboard failed, as documented, so EmptyClipboard fails with 1418; on "
        "Wine the open succeeded"),
    ("SHGetImageList", "a list that does not exist"): (
        WINSIM_DIFFERS, "SHGetImageList's documentation names no code for a list it does not know; winsim answers "
        "E_INVALIDARG and sets the out pointer to NULL, as COM's rule for [out] pointers asks, Wine answers "
        "E_FAIL and leaves it"),
    ("FindWindowW", "message-only window"): (
        WINE_DEPARTS, "FindWindowW searches top-level windows only; message-only windows are found "
        "with FindWindowExW (HWND_MESSAGE, or parent and childAfter both NULL)"),
}
