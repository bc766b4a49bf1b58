# Puts the built modules and winsim on the path and gives ctypes its Windows names before any
# test (or module under test) imports ctypes.wintypes.
import os
import sys
from pathlib import Path

_ROOT = Path(__file__).resolve().parents[1]
sys.path[:0] = [str(_ROOT / "tests")]
from support import BUILD, ON_WINSIM  # noqa: E402  (the build under test, and its modules and winsim)

sys.path[:0] = [str(p) for p in ON_WINSIM]
os.environ.setdefault("WINSIM_LIBDIR", str(BUILD / "winsim"))

import winsim  # noqa: E402

winsim.install()

from winsim.testing import desktop, fresh_desktop  # noqa: E402,F401

pytest_plugins = ["pytester"]
