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
