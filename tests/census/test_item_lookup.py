# find: name forms, the user's desktop before the public one, sizes as numbers and texts, and
# what does and does not reach the folders.
import pytest

from support import native_entries


@pytest.fixture
def items(desktops):
    """a.txt (5 bytes), both.txt (3 bytes), folder/ and 2024 on the user's desktop; both.txt
    (7 bytes) and empty.txt (0 bytes) on the public one."""
    (desktops.user / "a.txt").write_text("hello")
    (desktops.user / "both.txt").write_text("abc")
    (desktops.user / "folder").mkdir()
    (desktops.user / "2024").write_text("")
    (desktops.public / "both.txt").write_text("abcdefg")
    (desktops.public / "empty.txt").write_text("")
    return desktops


@pytest.mark.parametrize("name, size, where", [
    ("a.txt", None, "user"),
    ("some\\folders\\a.txt", None, "user"),
    ("some/folders/a.txt", None, "user"),
    (2024, None, "user"),
    ("empty.txt", None, "public"),
    ("both.txt", None, "user"),
    ("both.txt", "", "user"),
    ("both.txt", 3, "user"),
    ("both.txt", 7, "public"),
    ("both.txt", "7", "public"),
    ("both.txt", " +3 ", "user"),
    ("both.txt", 7.9, "public"),
    ("both.txt", 99, None),
    ("empty.txt", 0, "public"),
    ("a.txt", True, None),
    ("a.txt", "five", "user"),
    ("a.txt", "5.0", "user"),
    ("folder", 12345, "user"),
    ("missing.txt", None, None),
], ids=lambda v: repr(v))
def test_find(taker, items, name, size, where):
    found = taker.find(name, size)
    if where is None:
        assert found is None
    else:
        base = str(name).replace("\\", "/").rsplit("/", 1)[-1]
        assert found == str(getattr(items, where) / base)


def test_keywords_and_the_default_size(taker, items):
    assert taker.find(size=None, name="a.txt") == taker.find("a.txt") == str(items.user / "a.txt")


@pytest.mark.parametrize("name", ["", None, 0, "folder/", "some\\folder\\", ".", "..", "..\\..", " . "])
def test_names_of_no_item_do_not_reach_the_folders(taker, items, desktop, name):
    assert taker.find(name) is None
    assert desktop.calls() == [] and taker._dirs is None


def test_the_list_fixed_by_the_first_call_is_kept(taker, items, desktop):
    assert taker.find("a.txt") == str(items.user / "a.txt")
    desktop.forget_known_folder("B4BFCC3A-DB2C-424C-B029-7FE99A87C641")
    (items.user / "a.txt").unlink()
    assert taker.find("a.txt") is None  # still listed, but every candidate is tested again
    assert taker.find("both.txt") == str(items.user / "both.txt")


class Unprintable:
    def __str__(self):
        raise ValueError("no text")


class Interrupting:
    def __int__(self):
        raise KeyboardInterrupt


@pytest.mark.parametrize("name, size, error", [
    (Unprintable(), None, ValueError),
    ("a.txt", Interrupting(), KeyboardInterrupt),
], ids=["name without text", "interrupt in the size step"])
def test_errors_outside_the_size_guard_leave_find(taker, items, name, size, error):
    with pytest.raises(error) as info:
        taker.find(name, size)
    assert native_entries(info.value) == [
        ("model/zeviz_model/census", "model.zeviz_model.census.CensusTaker.find")]
