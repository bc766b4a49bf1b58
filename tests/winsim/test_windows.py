# user32's window finding and tree walking, called through ctypes as a module calls them.
import ctypes
import threading
from ctypes import wintypes

import pytest

from winapi import WNDENUMPROC

WS_CHILD, WS_POPUP, WS_VISIBLE = 0x40000000, 0x80000000, 0x10000000
GW_HWNDFIRST, GW_HWNDLAST, GW_HWNDNEXT, GW_HWNDPREV, GW_OWNER, GW_CHILD = range(6)
GA_PARENT, GA_ROOT, GA_ROOTOWNER = 1, 2, 3
HWND_MESSAGE = -3


@pytest.fixture
def tree(desktop):
    """A folder window under the shell's desktop window, which has two children (one with a
    child of its own), an owned popup and a message-only window."""
    w = {}
    w["folder"] = desktop.create_window("CabinetWClass", "Folder A", rect=(100, 100, 500, 400), visible=True)
    w["progman"] = desktop.create_window("Progman", "Program Manager", rect=(0, 0, 1920, 1080), visible=True)
    # Children in creation order from the top: static above icons.
    w["static"] = desktop.create_window("Static", "", parent=w["progman"], style=WS_CHILD)
    w["icons"] = desktop.create_window("SHELLDLL_DefView", "", parent=w["progman"], rect=(10, 20, 1910, 1060),
                                       style=WS_CHILD, visible=True)
    w["list"] = desktop.create_window("SysListView32", "FolderView", parent=w["icons"],
                                      rect=(0, 0, 1900, 1040), style=WS_CHILD, visible=True)
    w["popup"] = desktop.create_window("#32770", "Dialog", owner=w["folder"], style=WS_POPUP)
    w["message"] = desktop.create_window("MsgClass", "", parent=HWND_MESSAGE)
    return w


def enumerate_with(user32, call, stop_after=None):
    seen = []

    def cb(hwnd, lp):
        seen.append(hwnd)
        return stop_after is None or len(seen) < stop_after

    result = call(WNDENUMPROC(cb))
    return result, seen


@pytest.mark.parametrize("cls, title, expect", [
    ("progman", None, "progman"),          # case-insensitive class
    (None, "FOLDER a", "folder"),          # case-insensitive title
    ("Progman", "Wrong", None),
    (None, None, "popup"),                 # any window: the top of the z-order
    ("SysListView32", None, None),         # children are not searched
    ("MsgClass", None, None),              # nor message-only windows
    (None, "", None),                      # an empty title matches only an empty title
])
def test_find_window_matches_top_level_in_z_order(user32, tree, cls, title, expect):
    ctypes.set_last_error(1234)
    found = user32.FindWindowW(cls, title)
    assert found == (tree[expect] if expect else None)
    assert ctypes.get_last_error() == 1234  # no match leaves the last error alone


def test_find_window_by_class_atom_and_empty_title(user32, desktop, tree):
    untitled = desktop.create_window("Shell_TrayWnd", "")
    assert user32.FindWindowW(desktop.class_atom("progman"), None) == tree["progman"]
    assert user32.FindWindowW(None, "") == untitled


def test_find_window_ex_walks_children_after_child_after(user32, desktop, tree):
    found, after = [], None
    while True:
        after = user32.FindWindowExW(tree["progman"], after, None, None)
        if not after:
            break
        found.append(after)
    assert found == desktop.z_order(tree["progman"]) == [tree["static"], tree["icons"]]
    assert user32.FindWindowExW(tree["icons"], None, "syslistview32", None) == tree["list"]
    # childAfter must be a direct child of parent.
    assert user32.FindWindowExW(tree["progman"], tree["list"], None, None) is None


@pytest.mark.parametrize("parent, after, expect", [
    (None, None, "message"),        # both NULL: top-level and message-only windows
    (None, "folder", None),         # from a top-level window on: top-level only
    (HWND_MESSAGE, None, "message"),
])
def test_find_window_ex_message_only_windows(user32, tree, parent, after, expect):
    after = tree[after] if after else None
    assert user32.FindWindowExW(parent, after, "MsgClass", None) == (tree[expect] if expect else None)


def test_enum_windows_visits_top_level_in_z_order(user32, desktop, tree):
    result, seen = enumerate_with(user32, lambda cb: user32.EnumWindows(cb, 0))
    assert result == 1
    assert seen == desktop.z_order()
    assert set(seen) == {tree["folder"], tree["progman"], tree["popup"]}  # hidden popup included


def test_enum_windows_stops_when_callback_says_false(user32, tree):
    result, seen = enumerate_with(user32, lambda cb: user32.EnumWindows(cb, 0), stop_after=2)
    assert (result, len(seen)) == (0, 2)


def test_enum_windows_takes_a_snapshot(user32, desktop, tree):
    created = []

    def cb(hwnd, lp):
        if not created:
            created.append(desktop.create_window("Late", ""))
            desktop.destroy_window(tree["folder"])  # not yet visited: skipped
        seen.append(hwnd)
        return True

    seen = []
    assert user32.EnumWindows(WNDENUMPROC(cb), 0) == 1
    assert created[0] not in seen and tree["folder"] not in seen
    assert seen == [tree["popup"], tree["progman"]]


def test_enum_child_windows_is_depth_first_over_descendants(user32, tree):
    result, seen = enumerate_with(user32, lambda cb: user32.EnumChildWindows(tree["progman"], cb, 0))
    assert result == 1
    assert seen == [tree["static"], tree["icons"], tree["list"]]


@pytest.mark.parametrize("parent, stop_after, expect_result, expect_seen", [
    ("progman", 1, 0, 1),  # stopped
    ("list", None, 0, 0),  # no children
])
def test_enum_child_windows_returns_zero_when_stopped_or_empty(user32, tree, parent, stop_after,
                                                                expect_result, expect_seen):
    result, seen = enumerate_with(user32, lambda cb: user32.EnumChildWindows(tree[parent], cb, 0), stop_after)
    assert (result, len(seen)) == (expect_result, expect_seen)


def test_enum_child_windows_of_null_is_enum_windows(user32, desktop, tree):
    _, seen = enumerate_with(user32, lambda cb: user32.EnumChildWindows(None, cb, 0))
    assert seen == desktop.z_order()


@pytest.mark.parametrize("window, cmd, expect", [
    ("icons", GW_HWNDPREV, "static"),
    ("static", GW_HWNDPREV, None),  # already first
    ("static", GW_HWNDNEXT, "icons"),
    ("icons", GW_HWNDFIRST, "static"),
    ("static", GW_HWNDLAST, "icons"),
    ("progman", GW_CHILD, "static"),
    ("popup", GW_OWNER, "folder"),
    ("folder", GW_OWNER, None),
])
def test_get_window_relations(user32, tree, window, cmd, expect):
    assert user32.GetWindow(tree[window], cmd) == (tree[expect] if expect else None)


def test_get_window_prev_among_top_level(user32, desktop, tree):
    order = desktop.z_order()
    assert user32.GetWindow(order[1], GW_HWNDPREV) == order[0]


@pytest.mark.parametrize("window, expect", [
    ("icons", "progman"),  # a child: its parent
    ("popup", "folder"),   # a popup: its owner
    ("folder", None),      # other top-level windows: none
])
def test_get_parent_follows_styles(user32, tree, window, expect):
    assert user32.GetParent(tree[window]) == (tree[expect] if expect else None)


@pytest.mark.parametrize("window, flags, expect", [
    ("list", GA_PARENT, "icons"),
    ("progman", GA_PARENT, "desktop"),  # top level: the desktop window, never NULL
    ("popup", GA_PARENT, "desktop"),    # never the owner
    ("desktop", GA_PARENT, None),
    ("list", GA_ROOT, "progman"),
    ("progman", GA_ROOT, "progman"),
    ("popup", GA_ROOTOWNER, "folder"),
])
def test_get_ancestor(user32, desktop, tree, window, flags, expect):
    names = dict(tree, desktop=desktop.desktop_window)
    assert user32.GetAncestor(names[window], flags) == (names[expect] if expect else None)
    assert desktop.desktop_window == user32.GetDesktopWindow()


@pytest.mark.parametrize("build, expect", [
    # GetParent's chain: a child's parent, then a popup's owner, up to NULL.
    (lambda d, t: d.create_window("Static", "", parent=d.create_window("#32770", "", owner=t["folder"],
                                                                      style=WS_POPUP), style=WS_CHILD), "folder"),
    (lambda d, t: t["list"], "progman"),
    # A WS_CHILD window under the message root or the desktop ends at that root.
    (lambda d, t: d.create_window("MsgClass", "", parent=HWND_MESSAGE, style=WS_CHILD), "message root"),
    (lambda d, t: d.create_window("Static", "", parent=None, style=WS_CHILD), "desktop"),
    # A message-only window without WS_CHILD has no parent for GetParent: itself.
    (lambda d, t: t["message"], "itself"),
    # A popup placed under another window by SetParent: GetParent answers its owner, none here.
    (lambda d, t: d.create_window("Fence", "", parent=t["icons"], style=WS_POPUP), "itself"),
])
def test_get_ancestor_rootowner_walks_what_get_parent_answers(user32, desktop, tree, build, expect):
    h = build(desktop, tree)
    names = dict(tree, desktop=desktop.desktop_window, itself=h)
    names["message root"] = user32.GetAncestor(tree["message"], GA_PARENT)
    assert user32.GetAncestor(h, GA_ROOTOWNER) == names[expect]


def test_get_ancestor_rootowner_ends_on_an_owner_loop(user32, desktop):
    a = desktop.create_window("A", "", style=WS_POPUP)
    b = desktop.create_window("B", "", owner=a, style=WS_POPUP)
    user32.SetWindowLongPtrW(a, -8, b)  # GWLP_HWNDPARENT: a and b now own each other
    assert user32.GetAncestor(a, GA_ROOTOWNER) in (a, b)


def test_set_parent_reparents_keeping_offset(user32, desktop, tree, recorder):
    rec = recorder(keep={0x18, 0x46, 0x47})
    h = desktop.create_window("Worker", "", rect=(30, 40, 130, 90), proc=rec.proc, visible=True)
    assert user32.SetParent(h, tree["icons"]) == desktop.desktop_window
    info = desktop.window(h)
    assert info.parent == tree["icons"]
    assert info.rect == (10 + 30, 20 + 40, 10 + 130, 20 + 90)  # same numbers, new origin: it moved
    assert desktop.z_order(tree["icons"])[0] == h
    assert info.style & WS_CHILD == 0  # the style is the caller's to fix
    assert user32.GetParent(h) is None
    # A visible window is hidden, moved (SWP_NOSIZE) and shown again.
    assert rec.names() == [0x18, 0x46, 0x47, 0x46, 0x47, 0x18, 0x46, 0x47]
    assert [rec.messages[i][2][5] & 0xC3 for i in (1, 3, 6)] == [0x83, 0x01, 0x43]
    assert user32.IsWindowVisible(h)
    assert user32.SetParent(h, None) == tree["icons"]
    assert desktop.window(h).parent == desktop.desktop_window


def test_set_parent_refuses_a_cycle(user32, desktop, tree):
    assert user32.SetParent(tree["progman"], tree["list"]) is None
    assert ctypes.get_last_error() == 87
    assert desktop.window(tree["progman"]).parent == desktop.desktop_window


def test_is_window_visible_needs_every_ancestor_visible(user32, desktop, tree):
    assert user32.IsWindowVisible(tree["list"]) == 1
    assert user32.IsWindowVisible(tree["static"]) == 0
    hidden = desktop.create_window("Hidden", "")
    child = desktop.create_window("Child", "", parent=hidden, style=WS_CHILD, visible=True)
    assert user32.IsWindowVisible(child) == 0
    assert desktop.window(child).visible  # its own bit is set


def test_is_window_and_is_iconic(user32, desktop, tree):
    minimized = desktop.create_window("Min", "", minimized=True)
    assert user32.IsIconic(minimized) == 1 and user32.IsIconic(tree["folder"]) == 0
    assert user32.IsWindow(tree["list"]) == 1
    desktop.destroy_window(tree["progman"])
    assert [user32.IsWindow(tree[n]) for n in ("progman", "icons", "list")] == [0, 0, 0]
    assert user32.IsWindow(tree["folder"] | (1 << 32)) == 0  # only 32-bit values are handles


def test_get_window_thread_process_id(user32, desktop):
    other = []
    t = threading.Thread(target=lambda: other.append(threading.get_native_id()))
    t.start()
    t.join()
    h = desktop.create_window("Foreign", "", thread_id=other[0], process_id=4242)
    pid = wintypes.DWORD(7)
    assert user32.GetWindowThreadProcessId(h, ctypes.byref(pid)) == other[0]
    assert pid.value == 4242
    assert user32.GetWindowThreadProcessId(h, None) == other[0]


STALE = 0x7FFF0000


@pytest.mark.parametrize("call", [
    lambda u: u.GetParent(STALE),
    lambda u: u.GetAncestor(STALE, GA_PARENT),
    lambda u: u.SetParent(STALE, None),
    lambda u: u.GetWindow(STALE, GW_HWNDPREV),
    lambda u: u.IsWindowVisible(STALE),
    lambda u: u.IsIconic(STALE),
    lambda u: u.GetWindowThreadProcessId(STALE, None),
    lambda u: u.GetWindowRect(STALE, ctypes.byref(wintypes.RECT())),
    lambda u: u.ScreenToClient(STALE, ctypes.byref(wintypes.POINT())),
    lambda u: u.ShowWindow(STALE, 5),
    lambda u: u.SetWindowPos(STALE, None, 0, 0, 0, 0, 0),
    lambda u: u.GetWindowLongPtrW(STALE, -20),
    lambda u: u.SetWindowLongPtrW(STALE, -20, 0),
    lambda u: u.GetWindowLongW(STALE, -20),
    lambda u: u.GetDpiForWindow(STALE),
    lambda u: u.SetWindowRgn(STALE, None, True),
    lambda u: u.EnumChildWindows(STALE, WNDENUMPROC(lambda h, l: True), 0),
    lambda u: u.FindWindowExW(STALE, None, None, None),
])
def test_unknown_window_fails_with_invalid_handle(user32, call):
    ctypes.set_last_error(0)
    assert not call(user32)
    assert ctypes.get_last_error() == 1400
