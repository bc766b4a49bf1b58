# Identifier records for the shell link's class and interfaces: the platform's bytes, a record
# type of each call's own, UUID parsing loaded on first use, errors passed on.
import ctypes
import uuid

import pytest

from support import assert_argument_error, assert_no_residue, native_entries, run_python, stub_os, stub_path

IDENTIFIERS = ["00021401-0000-0000-C000-000000000046", "000214F9-0000-0000-C000-000000000046",
               "0000010B-0000-0000-C000-000000000046", "b4bfcc3a-db2c-424c-b029-7fe99a87c641"]


@pytest.mark.parametrize("text", IDENTIFIERS)
def test_the_record_holds_the_identifiers_bytes(errand, e, text):
    g = e._guid(text)
    assert bytes(g) == uuid.UUID(text).bytes_le and ctypes.sizeof(g) == 16
    parts = uuid.UUID(text).fields
    assert (g.Data1, g.Data2, g.Data3) == parts[:3] and list(g.Data4) == list(uuid.UUID(text).bytes[8:])
    assert type(g).__qualname__ == "Errand._guid.<locals>.GUID" and type(g).__module__ == "model.zeviz_model.errand"
    assert type(errand.Errand._guid(text)) is not type(g)  # a record type of each call's own


@pytest.mark.parametrize("text, error", [("00021401-0000-0000-C000-00000000004", ValueError),
                                         ("not an identifier", ValueError), (None, TypeError),
                                         (b"\x00" * 16, TypeError)])
def test_malformed_texts_raise(e, text, error):
    with pytest.raises(error) as info:
        e._guid(text)
    assert ("model/zeviz_model/errand", "model.zeviz_model.errand.Errand._guid") in native_entries(info.value)


def test_argument_errors(errand):
    assert_argument_error(errand.Errand._guid, "_guid() takes exactly 1 positional argument (0 given)")
    assert errand.Errand._guid(text=IDENTIFIERS[0]).Data1 == 0x00021401


def test_uuid_parsing_is_loaded_by_the_first_call():
    result = run_python(f"""
        from model.zeviz_model.errand import Errand
        print("uuid" in sys.modules, end=" ")
        Errand._guid("{IDENTIFIERS[0]}")
        print("uuid" in sys.modules)
    """)
    assert result.stdout.strip() == "False True", result.stderr


def test_repeated_records_leave_no_residue(e):
    assert_no_residue(lambda: e._guid(IDENTIFIERS[0]), 10000)


# Shortcut targets: files in winsim's own link format resolved through the shell's link object,
# the cache by path form and modification time, its bound, and a failure at each COM step with
# every interface released.
import os  # noqa: E402
import types  # noqa: E402


def link(path, target=None, header="[winsim shortcut]"):
    lines = [header] + ([f"target={target}"] if target is not None else [])
    path.write_text("\n".join(lines) + "\n")
    return str(path)


def creations(desktop):
    return [name for name, _ in desktop.calls()].count("CoCreateInstance")


def all_released(desktop):
    links = [o for o in desktop.com_objects() if o["kind"] == "shell link"]
    return all(o["refs"] == 0 and o["destroyed"] for o in links)


@pytest.fixture
def windows_expansion(errand, monkeypatch):
    """The module's path functions case-fold and expand as Windows does; files stay the host's."""
    path = stub_path("normcase", "expandvars", getmtime=os.path.getmtime, abspath=os.path.abspath)
    stub_os(monkeypatch, errand, path, environ=os.environ)


def test_a_shortcut_gives_its_target_and_releases_the_link(e, desktop, tmp_path):
    lnk = link(tmp_path / "app.lnk", "/opt/app/run")
    assert e.shortcut_target(lnk) == "/opt/app/run"
    assert all_released(desktop) and len(desktop.com_objects()) == 1
    names = [name for name, _ in desktop.calls()]
    assert names[:2] == ["CoInitializeEx", "CoCreateInstance"]
    assert [n for n in names if "::" in n] == ["IShellLinkW::QueryInterface", "IPersistFile::Load",
                                              "IShellLinkW::GetPath", "IPersistFile::Release", "IShellLinkW::Release"]
    get_path = [args for name, args in desktop.calls() if name == "IShellLinkW::GetPath"][0]
    assert get_path[2:] == (1024, None, 4)  # raw path


def test_environment_references_are_expanded_as_windows_expands_them(e, desktop, tmp_path, windows_expansion,
                                                                     monkeypatch):
    monkeypatch.setenv("SystemRoot", "C:\\Windows")
    monkeypatch.delenv("NO_SUCH_VARIABLE", raising=False)
    assert e.shortcut_target(link(tmp_path / "a.lnk", "%SystemRoot%\\notepad.exe")) == "C:\\Windows\\notepad.exe"
    assert e.shortcut_target(link(tmp_path / "b.lnk", "%NO_SUCH_VARIABLE%\\x")) == "%NO_SUCH_VARIABLE%\\x"


def test_a_hit_makes_no_com_call_until_the_file_changes(e, desktop, tmp_path):
    lnk = link(tmp_path / "app.lnk", "/one")
    assert e.shortcut_target(lnk) == "/one"
    desktop.clear_calls()
    assert e.shortcut_target(path=lnk) == "/one" and desktop.calls() == []
    link(tmp_path / "app.lnk", "/two")
    os.utime(lnk, (1, 1_000_000))
    assert e.shortcut_target(lnk) == "/two"
    assert [name for name, _ in desktop.calls()][:2] == ["CoInitializeEx", "CoCreateInstance"]
    assert len(e._lnk_cache) == 2  # the old entry stays


def test_forms_of_one_path_share_an_entry_and_a_relative_form_has_its_own(e, desktop, tmp_path, windows_expansion,
                                                                          monkeypatch):
    lnk = link(tmp_path / "App.lnk", "/t")
    monkeypatch.chdir(tmp_path)
    assert e.shortcut_target(lnk) == "/t"
    e.shortcut_target(lnk.upper().replace(str(tmp_path).upper(), str(tmp_path)))  # same file, other case
    e.shortcut_target(lnk.replace("/", "\\").replace("\\", "/"))
    assert creations(desktop) == 1
    assert e.shortcut_target("App.lnk") == "/t" and creations(desktop) == 2
    assert len(e._lnk_cache) == 2


@pytest.mark.parametrize("path", ["/no/such/file.lnk", "", None, 5.5, b"\xff"])
def test_a_path_without_a_key_gives_empty_and_makes_no_cache(e, desktop, path):
    assert e.shortcut_target(path) == ""
    assert "_lnk_cache" not in vars(e) and creations(desktop) == 0


@pytest.mark.parametrize("content", ["plain text\n", "[winsim shortcut]\n"], ids=["not a shortcut", "no target"])
def test_a_file_that_gives_no_target_is_cached_empty(e, desktop, tmp_path, content):
    f = tmp_path / "x.lnk"
    f.write_text(content)
    assert e.shortcut_target(str(f)) == "" and e.shortcut_target(str(f)) == ""
    assert creations(desktop) == 1 and list(e._lnk_cache.values()) == [""] and all_released(desktop)


@pytest.mark.parametrize("entry, status", [("CoCreateInstance", 0x80040154), ("IShellLinkW::QueryInterface", 0x80004002),
                                           ("IPersistFile::Load", 0x80004005), ("IShellLinkW::GetPath", 1),
                                           ("IShellLinkW::GetPath", 0x80004005)])
def test_a_failure_at_each_com_step_is_cached_empty_with_everything_released(e, desktop, tmp_path, entry, status):
    lnk = link(tmp_path / "app.lnk", "/t")
    desktop.force_com_result(entry, status)
    assert e.shortcut_target(lnk) == ""
    assert all_released(desktop) and e._lnk_cache == {(os.path.normcase(lnk), os.path.getmtime(lnk)): ""}


@pytest.mark.parametrize("error, passes", [(ValueError, False), (KeyboardInterrupt, True)])
def test_an_error_after_the_link_is_made_still_releases_it(e, errand, desktop, tmp_path, monkeypatch, error, passes):
    lnk = link(tmp_path / "app.lnk", "/t")

    def abspath(p):
        raise error("no absolute form")
    stub_os(monkeypatch, errand, stub_path("normcase", "getmtime", "expandvars", of=os.path, abspath=abspath))
    if passes:
        with pytest.raises(error):
            e.shortcut_target(lnk)
        assert e._lnk_cache == {}
    else:
        assert e.shortcut_target(lnk) == "" and list(e._lnk_cache.values()) == [""]
    assert all_released(desktop)


@pytest.mark.parametrize("filled, after", [(2000, 2001), (2001, 1)])
def test_the_cache_is_emptied_whole_past_2000_entries(e, tmp_path, filled, after):
    lnk = link(tmp_path / "app.lnk", "/t")
    e._lnk_cache = {(f"k{i}", 0.0): "" for i in range(filled)}
    assert e.shortcut_target(lnk) == "/t"
    assert len(e._lnk_cache) == after


def test_each_miss_starts_com_and_a_hit_does_not(e, desktop, tmp_path):
    first, second = link(tmp_path / "a.lnk", "/a"), link(tmp_path / "b.lnk", "/b")
    for p in (first, second, first, second):
        e.shortcut_target(p)
    assert [name for name, _ in desktop.calls()].count("CoInitializeEx") == 2


def test_repeated_resolutions_leave_no_residue(e, desktop, tmp_path):
    lnk = link(tmp_path / "app.lnk", "/t")

    def miss():
        e._lnk_cache.clear()
        e.shortcut_target(lnk)
    e.shortcut_target(lnk)
    assert_no_residue(miss, 3000, before_measuring=desktop.clear_calls)


class LoggingCache(dict):
    def __init__(self, log, *args):
        super().__init__(*args)
        self.log = log

    def __contains__(self, key):
        self.log.append("in")
        return super().__contains__(key)

    def __getitem__(self, key):
        self.log.append("[]")
        return super().__getitem__(key)


def test_a_hit_asks_a_cache_of_its_own_kind_as_the_python_asks(e, desktop, tmp_path):
    lnk = link(tmp_path / "app.lnk", "/t")
    log = []
    e._lnk_cache = LoggingCache(log)
    assert e.shortcut_target(lnk) == "/t" and log == ["in"]
    del log[:]
    desktop.clear_calls()
    assert e.shortcut_target(lnk) == "/t" and log == ["in", "[]"] and desktop.calls() == []

