# Every public method of Glyphsmith against arguments of every kind: each gives its promised
# result or its promised error, never a crash, and leaves nothing of the system alive.
import os

import pytest
from hypothesis import given

from bad_input import SETTINGS, BadPath, anything, path_like
from support import stub_os


def settled(desktop):
    assert desktop.gdi_objects() == {"icons": [], "bitmaps": [], "dcs": []}
    assert desktop.unimplemented() == [] and desktop.faults() == []


@pytest.fixture
def confined(glyphsmith, monkeypatch, tmp_path):
    """The module's os makes directories only below a temporary folder: the real makedirs with
    the same refusals, on the path re-rooted there."""
    monkeypatch.chdir(tmp_path)

    def makedirs(path, exist_ok=False):
        text = os.fspath(path)
        text = os.fsdecode(text) if isinstance(text, bytes) else text
        return os.makedirs(os.path.join(tmp_path, text.lstrip("/")), exist_ok=exist_ok)
    stub_os(monkeypatch, glyphsmith, os.path, makedirs=makedirs)


@SETTINGS
@given(cache_dir=path_like)
def test_constructor(glyphsmith, desktop, confined, cache_dir):
    desktop.reset()
    smith = glyphsmith.Glyphsmith(cache_dir)  # a directory that cannot be made is ignored
    assert smith.cache_dir is cache_dir and smith._mem == {}
    settled(desktop)


@SETTINGS
@given(needed=anything)
def test_pick_size(smith, desktop, needed):
    try:
        assert smith.pick_size(needed) in smith.SIZES
    except TypeError:
        pass  # not comparable with an integer


def drawable(px):
    """Edge lengths past a few thousand pixels are left out: a placeholder of that size is a
    picture of gigabytes, which the edge length asks for and the machine should not be made to hold."""
    try:
        return abs(int(px)) <= 4096 if isinstance(px, (int, float)) else True
    except (OverflowError, ValueError):
        return True


@SETTINGS
@given(path=path_like, px=anything.filter(drawable))
def test_get_data_uri(smith, desktop, path, px):
    desktop.reset()
    try:
        uri = smith.get_data_uri(path, px)
    except (TypeError, ValueError, OverflowError, BadPath):
        return  # the edge length does not convert, or the placeholder refuses it (a negative size)
    assert isinstance(uri, str) and uri.startswith("data:image/png;base64,")
    settled(desktop)
