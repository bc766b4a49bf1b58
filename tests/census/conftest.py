# census on the stand-in system: the module, an instance, desktops on real temporary folders, and
# an `os` with Windows path semantics over a file system of only the folders a test names.
import ntpath
import os
import types

import pytest

import model.zeviz_model.census as census_module
from support import stub_os, stub_path

USER_ID = "B4BFCC3A-DB2C-424C-B029-7FE99A87C641"
PUBLIC_ID = "C4AA340D-F20F-4863-AFEF-F87EF2E6BA25"


@pytest.fixture
def census():
    return census_module


@pytest.fixture
def taker():
    return census_module.CensusTaker()


@pytest.fixture
def desktops(desktop, tmp_path):
    """The user's and the public desktop as real folders that the shell reports."""
    user, public = tmp_path / "ann" / "Desktop", tmp_path / "Public" / "Desktop"
    user.mkdir(parents=True)
    public.mkdir(parents=True)
    desktop.set_known_folder(USER_ID, str(user))
    desktop.set_known_folder(PUBLIC_ID, str(public))
    return types.SimpleNamespace(user=user, public=public)


@pytest.fixture
def windows_os(monkeypatch):
    """windows_os(*folders): the module's `os` becomes one whose `path` is ntpath and on whose
    file system exactly `folders` exist (as directories), compared as Windows compares paths."""
    def install(*folders):
        existing = {ntpath.normcase(f) for f in folders}

        def present(p):
            return ntpath.normcase(p) in existing
        path = stub_path("join", "normcase", "abspath", "basename", "expanduser", isdir=present, exists=present)
        stub_os(monkeypatch, census_module, path, environ=os.environ)
    return install


@pytest.fixture
def environment(monkeypatch):
    """environment(NAME=value or None): sets or removes the variables census and ntpath read."""
    def set_(**variables):
        for name, value in variables.items():
            if value is None:
                monkeypatch.delenv(name, raising=False)
            else:
                monkeypatch.setenv(name, value)
    return set_


@pytest.fixture
def queries(desktop):
    """queries(): the identifiers SHGetKnownFolderPath was asked for so far, in order."""
    return lambda: [args[0] for name, args in desktop.calls() if name == "SHGetKnownFolderPath"]
