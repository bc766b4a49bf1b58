"""Differences between Wine and winsim that are understood: {(function, scenario): (verdict,
reason)}. The verdict is "winsim differs" (a simplification winsim/README.md lists) or "Wine
departs from the documentation" (winsim follows Microsoft's documentation instead). A difference
not listed here fails the run, and so does an entry that no longer differs."""

WINE_DEPARTS = "Wine departs from the documentation"
WINSIM_DIFFERS = "winsim differs"

# The documentation names no last error for these; winsim sets the 1400 that Windows' own handle
# check sets (GetWindowRect and SetWindowRgn document it), Wine leaves the value alone. No caller
# may rely on either.
_HANDLE_CHECK = (WINSIM_DIFFERS, "undocumented last error: winsim sets 1400 as Windows' handle check does, "
                 "Wine leaves it untouched")

KNOWN = {
    ("EnumChildWindows", "invalid window"): _HANDLE_CHECK,
    ("FindWindowExW", "invalid parent"): _HANDLE_CHECK,
    ("GetAncestor", "invalid window"): _HANDLE_CHECK,
    ("IsWindowVisible", "invalid window"): _HANDLE_CHECK,
    ("IsIconic", "invalid window"): _HANDLE_CHECK,
    ("FindWindowW", "message-only window"): (
        WINE_DEPARTS, "FindWindowW searches top-level windows only; message-only windows are found "
        "with FindWindowExW (HWND_MESSAGE, or parent and childAfter both NULL)"),
}
