# Every method of CensusTaker, called many thousands of times on success, on a failure its guard
# drops and with the wrong arguments, leaves no objects, memory blocks or references behind.
import pytest

from support import assert_no_residue, swallowing
from model.zeviz_model.census import CensusTaker

USER_ID = "B4BFCC3A-DB2C-424C-B029-7FE99A87C641"


def _fresh_dirs(t, d):
    t._dirs = None
    return t.desktop_dirs()


WORKLOADS = {
    "construction": lambda t, d: CensusTaker(),
    "_known_folder": lambda t, d: t._known_folder(USER_ID),
    "_known_folder, unknown identifier": lambda t, d: t._known_folder("0" * 32),
    "_known_folder, malformed identifier": lambda t, d: t._known_folder("not an identifier"),
    "_known_folder, not a text": lambda t, d: t._known_folder(5),
    "user_desktop": lambda t, d: t.user_desktop(),
    "public_desktop": lambda t, d: t.public_desktop(),
    "desktop_dirs, fresh": _fresh_dirs,
    "desktop_dirs, kept": lambda t, d: t.desktop_dirs(),
    "is_public": lambda t, d: t.is_public(d.public / "a.txt"),
    "is_public, not a path": lambda t, d: t.is_public(5),
    "find": lambda t, d: t.find("a.txt", 3),
    "find, missing": lambda t, d: t.find("missing.txt"),
    "find, size not a number": lambda t, d: t.find("a.txt", "big"),
}
ARGUMENT_ERRORS = {
    "__init__": lambda t: CensusTaker(1),
    "_known_folder": lambda t: t._known_folder(),
    "user_desktop": lambda t: t.user_desktop(1),
    "public_desktop": lambda t: t.public_desktop(x=1),
    "desktop_dirs": lambda t: t.desktop_dirs(1, 2),
    "is_public": lambda t: t.is_public(),
    "find": lambda t: t.find("a", 1, 2),
}


@pytest.fixture
def populated(desktops):
    (desktops.public / "a.txt").write_text("abc")
    return desktops


@pytest.mark.parametrize("name", WORKLOADS)
def test_calls_leave_no_residue(taker, desktop, populated, name):
    work = WORKLOADS[name]
    assert_no_residue(lambda: work(taker, populated), 10000, before_measuring=desktop.clear_calls)


@pytest.mark.parametrize("name", ARGUMENT_ERRORS)
def test_argument_errors_leave_no_residue(taker, desktop, name):
    call = ARGUMENT_ERRORS[name]
    assert_no_residue(swallowing(TypeError, lambda: call(taker)), 10000)
