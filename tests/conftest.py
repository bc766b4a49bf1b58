# Puts the built modules and winsim on the path and gives ctypes its Windows names before any
# test (or module under test) imports ctypes.wintypes.
import sys
from pathlib import Path

_ROOT = Path(__file__).resolve().parents[1]
sys.path[:0] = [str(_ROOT / "build" / "python"), str(_ROOT / "winsim" / "python"),
                str(_ROOT / "tests")]

import winsim  # noqa: E402

winsim.install()

from winsim.testing import desktop, fresh_desktop  # noqa: E402,F401

pytest_plugins = ["pytester"]
