# Finding the desktop's icon host, re-parenting fences into it, and joining their input queues.
import sys
import traceback

import pytest

from desktop_shell import Shell
from support import native_entries, replacing


@pytest.mark.parametrize("icon_view, progman, expected", [
    ("progman", True, "progman"),
    ("other", True, "holder"),
    ("absent", True, "progman"),
    ("other", False, "holder"),
    ("absent", False, None),
])
def test_desktop_host(desktop, fence, icon_view, progman, expected):
    shell = Shell(desktop, icon_view, progman)
    desktop.clear_calls()
    assert fence.desktop_host() == (getattr(shell, expected) if expected else 0)
    enumerated = any(name == "EnumWindows" for name, _ in desktop.calls())
    assert enumerated is not (progman and icon_view == "progman")


def test_desktop_host_takes_the_first_holder_in_enumeration_order(desktop, fence):
    Shell(desktop, "other")
    second = Shell(desktop, "other", progman=False)  # made later: above the first one
    assert fence.desktop_host() == second.holder


def test_an_error_in_the_enumeration_callback_stays_in_it(desktop, fence, monkeypatch):
    shell = Shell(desktop, "other")
    real = fence.user32

    def failing(parent, *rest):
        if parent != shell.progman:
            raise LookupError("callback failure")
        return real.FindWindowExW(parent, *rest)

    fence.user32 = replacing(real, FindWindowExW=failing)
    caught = []
    monkeypatch.setattr(sys, "unraisablehook", caught.append)
    assert fence.desktop_host() == shell.progman  # the enumeration ended, Progman stands in
    assert len(caught) == 1 and isinstance(caught[0].exc_value, LookupError)
    entries = [f.name for f in traceback.extract_tb(caught[0].exc_traceback)
               if f.filename == "model/zeviz_model/paddock"]
    assert entries == ["model.zeviz_model.paddock.FenceNative.desktop_host._cb"]


def test_attach_to_desktop(desktop, fence, shell, fence_window):
    fence._input_attached[fence_window] = {1234}
    assert fence.attach_to_desktop(fence_window) is True
    assert desktop.window(fence_window).parent == shell.progman
    assert fence._parented == {fence_window: shell.progman}
    assert fence_window not in fence._input_attached
    assert fence.parent_ok(fence_window) is True


def test_attach_to_desktop_with_a_given_host(desktop, fence, fence_window):
    host = desktop.create_window("Host", "", rect=(0, 0, 800, 600), visible=True)
    desktop.clear_calls()
    assert fence.attach_to_desktop(fence_window, host=host) is True
    assert not any(name == "FindWindowW" for name, _ in desktop.calls())
    assert fence._parented == {fence_window: host}


def test_attach_to_desktop_failures_record_nothing(desktop, fence, fence_window):
    desktop.clear_calls()
    assert fence.attach_to_desktop(0) is False and desktop.calls() == []
    assert fence.attach_to_desktop(fence_window) is False  # no desktop host at all
    gone = desktop.create_window("Gone", "")
    desktop.destroy_window(gone)
    assert fence.attach_to_desktop(fence_window, gone) is False  # the parent did not change
    assert fence._parented == {} and desktop.window(fence_window).parent == desktop.desktop_window


def test_parent_ok(desktop, fence, shell, fence_window):
    assert fence.parent_ok(fence_window) is False  # never attached
    fence.attach_to_desktop(fence_window)
    other = desktop.create_window("Other", "")
    desktop.clear_calls()
    fence.user32.SetParent(fence_window, other)  # moved away behind the module's back
    assert fence.parent_ok(fence_window) is False
    fence.user32.SetParent(fence_window, shell.progman)
    assert fence.parent_ok(fence_window) is True
    desktop.destroy_window(shell.progman)
    assert fence.parent_ok(fence_window) is False
    with pytest.raises(TypeError) as info:
        fence.parent_ok([])
    assert [name for _, name in native_entries(info.value)] == ["model.zeviz_model.paddock.FenceNative.parent_ok"]


HOST_THREAD, FENCE_THREAD, CHILD_THREAD, GRANDCHILD_THREAD = 7001, 7002, 7003, 7004


@pytest.fixture
def threaded(desktop, shell):
    """A fence owned by one thread, with descendants of two more, in a host of a fourth."""
    for thread in (HOST_THREAD, FENCE_THREAD, CHILD_THREAD, GRANDCHILD_THREAD):
        desktop.give_thread_queue(thread)
    host = desktop.create_window("Host", "", rect=(0, 0, 800, 600), thread_id=HOST_THREAD)
    window = desktop.create_window("FenceClass", "", rect=(0, 0, 100, 100), thread_id=FENCE_THREAD)
    child = desktop.create_window("Child", "", parent=window, thread_id=CHILD_THREAD)
    desktop.create_window("Grandchild", "", parent=child, thread_id=GRANDCHILD_THREAD)
    desktop.create_window("Sibling", "", parent=window, thread_id=FENCE_THREAD)
    return host, window


def _attach_calls(desktop):
    return sorted(args[0] for name, args in desktop.calls() if name == "AttachThreadInput")


def test_attach_input_chain_joins_every_descendant_thread_once(desktop, fence, threaded):
    host, window = threaded
    assert fence.attach_input_chain(window) is False  # no recorded host yet
    assert fence.attach_to_desktop(window, host)
    desktop.clear_calls()
    assert fence.attach_input_chain(window) is True
    assert _attach_calls(desktop) == [FENCE_THREAD, CHILD_THREAD, GRANDCHILD_THREAD]
    assert all(desktop.input_attached(t, HOST_THREAD)
               for t in (FENCE_THREAD, CHILD_THREAD, GRANDCHILD_THREAD))
    assert fence._input_attached[window] == {FENCE_THREAD, CHILD_THREAD, GRANDCHILD_THREAD}
    desktop.clear_calls()
    assert fence.attach_input_chain(window) is True
    assert _attach_calls(desktop) == []  # already attached: not tried again
    assert fence.attach_to_desktop(window, host)  # re-parenting starts the set afresh
    desktop.clear_calls()
    fence.attach_input_chain(window)
    assert _attach_calls(desktop) == [FENCE_THREAD, CHILD_THREAD, GRANDCHILD_THREAD]


def test_a_failed_attachment_is_tried_again(desktop, fence, threaded):
    host, window = threaded
    real, refused = fence.user32, {CHILD_THREAD}

    def refusing(attach, to, flag):
        return 0 if attach in refused else real.AttachThreadInput(attach, to, flag)

    fence.user32 = replacing(real, AttachThreadInput=refusing)
    fence.attach_to_desktop(window, host)
    assert fence.attach_input_chain(window) is True
    assert fence._input_attached[window] == {FENCE_THREAD, GRANDCHILD_THREAD}
    refused.clear()
    desktop.clear_calls()
    assert fence.attach_input_chain(window) is True
    assert _attach_calls(desktop) == [CHILD_THREAD]
    assert fence._input_attached[window] == {FENCE_THREAD, CHILD_THREAD, GRANDCHILD_THREAD}


def test_a_fence_of_the_hosts_own_thread_attaches_nothing(desktop, fence, shell, fence_window):
    fence.attach_to_desktop(fence_window)
    desktop.clear_calls()
    assert fence.attach_input_chain(fence_window) is True
    assert _attach_calls(desktop) == []
