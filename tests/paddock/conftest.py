# Desktops for paddock's tests: the shell's windows as a test builds them, and a fence instance.
import textwrap

import pytest

from desktop_shell import Shell
from model.zeviz_model.paddock import FenceNative
from support import ON_WINSIM, run_python

WM_WINDOWPOSCHANGING = 0x46


@pytest.fixture
def fence():
    return FenceNative()


@pytest.fixture
def shell(desktop):
    return Shell(desktop)


@pytest.fixture
def fence_window(desktop):
    return desktop.create_window("FenceClass", "Fence", rect=(100, 100, 400, 300), visible=True)


@pytest.fixture
def zorder_proc(fence):
    """A window procedure that notes in its list `seen`, at each WM_WINDOWPOSCHANGING, whether the
    fence lets that window's z-order change."""
    def proc(hwnd, msg, wparam, lparam):
        if msg == WM_WINDOWPOSCHANGING:
            proc.seen.append(hwnd in fence._allow_zorder)
        return 0
    proc.seen = []
    return proc


ISOLATED_PRELUDE = """\
import winsim
winsim.install()
from winsim.desktop import desktop
d = desktop()
d.reset()
from model.zeviz_model.paddock import FenceNative
f = FenceNative()
"""


@pytest.fixture
def isolated():
    """Runs code after a prelude that makes a desktop `d` and a FenceNative `f`, in a process of its
    own, for what could end the process; returns its exit code and printed lines."""
    def run(code):
        done = run_python(ISOLATED_PRELUDE + textwrap.dedent(code), paths=ON_WINSIM)
        return done.returncode, done.stdout.splitlines(), done.stderr
    return run
