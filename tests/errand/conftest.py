# errand on the stand-in system: the module, an instance, an `os` with Windows path semantics,
# and the clipboard's blocks as a program would make or read them.
import ntpath
import os
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).parent))  # the blocks the tests make, clipboard_blocks.py

import model.zeviz_model.errand as errand_module  # noqa: E402
from clipboard_blocks import CF_HDROP  # noqa: E402
from support import stub_os, stub_path  # noqa: E402


@pytest.fixture
def errand():
    return errand_module


@pytest.fixture
def e():
    return errand_module.Errand()


@pytest.fixture
def windows_paths(monkeypatch):
    """The module's `os` becomes one whose `path` is ntpath (no file is looked at), current
    directory and drive C:\\work."""
    def abspath(p):
        return ntpath.normpath(p if ntpath.isabs(p) else ntpath.join("C:\\work", p))

    stub_os(monkeypatch, errand_module, stub_path(abspath=abspath, exists=os.path.exists), environ=os.environ)


@pytest.fixture
def effect_format(desktop):
    return desktop.clipboard_format("Preferred DropEffect")


@pytest.fixture
def clipboard(desktop, effect_format):
    """clipboard(): {'files': file-drop bytes or None, 'effect': drop-effect bytes or None, and
    any other formats by number}."""
    def read():
        data = desktop.clipboard_data()
        out = {"files": data.pop(CF_HDROP, None), "effect": data.pop(effect_format, None)}
        out.update(data)
        return out
    return read
