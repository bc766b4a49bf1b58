# Fixtures for calling winsim the way a module does: libraries with declared prototypes.
import ctypes
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).parent))  # the tests' shared declarations, winapi.py

from winapi import GDI32, USER32, Recorder


def _declared(name, protos):
    lib = ctypes.WinDLL(name, use_last_error=True)
    for fn, (restype, argtypes) in protos.items():
        f = getattr(lib, fn)
        f.restype, f.argtypes = restype, argtypes
    return lib


@pytest.fixture
def user32():
    return _declared("user32", USER32)


@pytest.fixture
def gdi32():
    return _declared("gdi32", GDI32)


@pytest.fixture
def recorder():
    return Recorder
