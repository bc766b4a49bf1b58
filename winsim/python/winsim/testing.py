"""pytest fixtures over the stand-in desktop: a fresh desktop per test, and a test that reached
behaviour winsim has not written yet, or misused the system (a double free), fails."""

import pytest

from .desktop import desktop as _desktop


@pytest.fixture(autouse=True)
def fresh_desktop():
    d = _desktop()
    d.reset()
    yield d
    missing = d.unimplemented()
    faults = d.faults()
    if missing:
        pytest.fail(f"the test called behaviour winsim has not written yet: {missing}", pytrace=False)
    if faults:
        pytest.fail(f"the test misused the system: {faults}", pytrace=False)


@pytest.fixture
def desktop(fresh_desktop):
    return fresh_desktop
