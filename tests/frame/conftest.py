# The probe module and a way to run code in a fresh interpreter, for the loading rules that only a
# new process can show.
import sys

import pytest

from support import BUILD, run_python
sys.path.insert(0, str(BUILD / "tests"))


@pytest.fixture
def python_run():
    return run_python


@pytest.fixture
def probe():
    import zeviz_probe
    return zeviz_probe
