# Desktops for paddock's tests: the shell's windows as a test builds them, and a fence instance.
import pytest

from desktop_shell import Shell
from model.zeviz_model.paddock import FenceNative


@pytest.fixture
def fence():
    return FenceNative()


@pytest.fixture
def shell(desktop):
    return Shell(desktop)


@pytest.fixture
def fence_window(desktop):
    return desktop.create_window("FenceClass", "Fence", rect=(100, 100, 400, 300), visible=True)


ISOLATED_PRELUDE = """\
import sys
sys.path[:0] = {paths!r}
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
    import subprocess
    import sys
    import textwrap

    from support import BUILD, ROOT
    paths = [str(BUILD / "python"), str(ROOT / "winsim" / "python")]

    def run(code):
        done = subprocess.run([sys.executable, "-c", ISOLATED_PRELUDE.format(paths=paths) + textwrap.dedent(code)],
                              capture_output=True, text=True, timeout=60)
        return done.returncode, done.stdout.splitlines(), done.stderr
    return run
