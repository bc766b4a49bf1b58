# The probe module and a way to run code in a fresh interpreter, for the loading rules that only a
# new process can show.
import subprocess
import sys

import pytest

from support import BUILD
sys.path.insert(0, str(BUILD / "tests"))


def run_python(code, python=sys.executable, paths=(BUILD / "python",), args=()):
    """Runs `code` in a new interpreter with `paths` first on sys.path; returns the process."""
    prelude = "import sys\nsys.path[:0] = %r\n" % [str(p) for p in paths]
    return subprocess.run([python, *args, "-c", prelude + code], capture_output=True, text=True,
                          timeout=60)


@pytest.fixture
def python_run():
    return run_python


@pytest.fixture
def probe():
    import zeviz_probe
    return zeviz_probe
