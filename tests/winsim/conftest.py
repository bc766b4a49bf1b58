# Fixtures for calling winsim the way a module does: libraries with declared prototypes.
import ctypes
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).parent))  # the tests' shared declarations, winapi.py

from winapi import GDI32, USER32, Recorder, declare


def _declared(name, protos):
    return declare(ctypes.WinDLL(name, use_last_error=True), protos)


@pytest.fixture
def user32():
    return _declared("user32", USER32)


@pytest.fixture
def gdi32():
    return _declared("gdi32", GDI32)


@pytest.fixture
def recorder():
    return Recorder
