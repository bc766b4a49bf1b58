# The user's and the public desktop (the shell first, the environment second), the folder list
# kept once per instance, and the public test.
import ntpath
import os

import pytest

from support import native_entries, stub_os

USER_ID = "B4BFCC3A-DB2C-424C-B029-7FE99A87C641"
PUBLIC_ID = "C4AA340D-F20F-4863-AFEF-F87EF2E6BA25"


def test_the_shells_folders_come_first(taker, desktops, environment):
    environment(USERPROFILE="C:\\elsewhere", PUBLIC="C:\\elsewhere")
    assert taker.user_desktop() == str(desktops.user)
    assert taker.public_desktop() == str(desktops.public)


def test_a_shell_folder_that_is_no_directory_falls_back(taker, desktop, tmp_path, environment):
    (tmp_path / "file").write_text("")
    desktop.set_known_folder(USER_ID, str(tmp_path / "file"))
    desktop.set_known_folder(PUBLIC_ID, str(tmp_path / "gone"))
    environment(USERPROFILE=str(tmp_path / "ann"), PUBLIC=str(tmp_path / "pub"))
    assert taker.user_desktop() == os.path.join(tmp_path, "ann", "Desktop")
    assert taker.public_desktop() == os.path.join(tmp_path, "pub", "Desktop")


@pytest.mark.parametrize("variables, expected", [
    ({"USERPROFILE": "C:\\Users\\ann"}, "C:\\Users\\ann\\Desktop"),
    ({"USERPROFILE": "C:\\Users\\ann\\"}, "C:\\Users\\ann\\Desktop"),
    ({"USERPROFILE": "", "HOMEDRIVE": "D:", "HOMEPATH": "\\home"}, "Desktop"),
    ({"USERPROFILE": None, "HOMEDRIVE": "D:", "HOMEPATH": "\\home\\ann"}, "D:\\home\\ann\\Desktop"),
    ({"USERPROFILE": None, "HOMEDRIVE": None, "HOMEPATH": "\\home"}, "\\home\\Desktop"),
    ({"USERPROFILE": None, "HOMEDRIVE": "D:", "HOMEPATH": None}, "~\\Desktop"),
], ids=["USERPROFILE", "trailing separator", "USERPROFILE empty", "HOMEDRIVE and HOMEPATH",
        "HOMEPATH alone", "neither"])
def test_user_desktop_from_the_environment(taker, windows_os, environment, variables, expected):
    windows_os()
    environment(**variables)
    assert taker.user_desktop() == expected


@pytest.mark.parametrize("public, expected", [
    ("D:\\Shared", "D:\\Shared\\Desktop"),
    ("", "Desktop"),
    (None, "C:\\Users\\Public\\Desktop"),
], ids=["PUBLIC", "PUBLIC empty", "PUBLIC unset"])
def test_public_desktop_from_the_environment(taker, windows_os, environment, public, expected):
    windows_os()
    environment(PUBLIC=public)
    assert taker.public_desktop() == expected


def test_the_list_is_made_once_per_instance_and_handed_out_as_a_copy(taker, desktops, desktop, queries):
    first = taker.desktop_dirs()
    assert first == [str(desktops.user), str(desktops.public)]
    first.append("mine")
    desktop.forget_known_folder(USER_ID)
    second = taker.desktop_dirs()
    assert second == [str(desktops.user), str(desktops.public)] and second is not taker.desktop_dirs()
    assert queries() == ["{%s}" % USER_ID, "{%s}" % PUBLIC_ID]
    assert type(taker)().desktop_dirs() == [str(desktops.public)]  # a new instance asks again


def test_an_empty_list_is_kept_too(taker, desktop, tmp_path, environment, queries):
    environment(USERPROFILE=str(tmp_path / "nobody"), PUBLIC=str(tmp_path / "nothing"))
    assert taker.desktop_dirs() == [] and taker._dirs == []
    assert taker.desktop_dirs() == []
    assert len(queries()) == 2


@pytest.mark.parametrize("with_folder", [True, False])
def test_an_empty_userprofile_lists_a_relative_desktop_only_where_one_is(
        census, taker, desktops, desktop, tmp_path, environment, monkeypatch, with_folder):
    # ntpath's home folder, on the real file system.
    stub_os(monkeypatch, census, ntpath, environ=os.environ)
    desktop.forget_known_folder(USER_ID)
    environment(USERPROFILE="")
    work = tmp_path / "work"
    (work / "Desktop" if with_folder else work).mkdir(parents=True)
    monkeypatch.chdir(work)
    expected = ["Desktop"] if with_folder else []
    assert taker.desktop_dirs() == expected + [str(desktops.public)]


@pytest.mark.parametrize("user, public, expected", [
    ("C:\\Users\\Ann\\Desktop", "c:/users/ann/DESKTOP", ["C:\\Users\\Ann\\Desktop"]),
    ("C:\\Users\\Ann\\Desktop", "C:\\Users\\Public\\Desktop",
     ["C:\\Users\\Ann\\Desktop", "C:\\Users\\Public\\Desktop"]),
    ("C:\\Users\\Ann\\Desktop", "C:\\Users\\Ann\\Desktop\\",
     ["C:\\Users\\Ann\\Desktop", "C:\\Users\\Ann\\Desktop\\"]),
], ids=["same but case and slashes", "distinct", "trailing separator"])
def test_duplicates_by_case_normalised_form(taker, desktop, windows_os, user, public, expected):
    windows_os(user, public)
    desktop.set_known_folder(USER_ID, user)
    desktop.set_known_folder(PUBLIC_ID, public)
    assert taker.desktop_dirs() == expected


def test_a_failed_listing_is_tried_again(taker, desktops):
    def broken():
        raise RuntimeError("shell gone")

    taker.user_desktop = broken
    with pytest.raises(RuntimeError) as info:
        taker.desktop_dirs()
    assert native_entries(info.value) == [
        ("model/zeviz_model/census", "model.zeviz_model.census.CensusTaker.desktop_dirs")]
    assert taker._dirs is None
    del taker.user_desktop
    assert taker.desktop_dirs() == [str(desktops.user), str(desktops.public)]


@pytest.mark.parametrize("path, expected", [
    ("C:\\Users\\Public\\Desktop", True),
    ("C:\\Users\\Public\\Desktop\\notes.txt", True),
    ("C:\\Users\\Public\\Desktop\\sub\\deeper", True),
    ("c:/USERS/public/desktop/Notes.TXT", True),
    ("C:\\Users\\Public\\Desktop\\sub\\..", True),
    ("C:\\Users\\Public\\Desktop2", False),
    ("C:\\Users\\Public\\Desktop2\\notes.txt", False),
    ("C:\\Users\\Public\\Desktop\\..\\Desktop2", False),
    ("C:\\Users\\Public", False),
    ("D:\\Users\\Public\\Desktop", False),
    (None, False),
    (5, False),
])
def test_is_public(taker, windows_os, environment, path, expected):
    windows_os()
    environment(PUBLIC="C:\\Users\\Public")
    assert taker.is_public(path) is expected


def test_is_public_asks_afresh_each_time(taker, windows_os, environment):
    windows_os()
    environment(PUBLIC="C:\\Users\\Public")
    assert taker.is_public("D:\\Shared\\Desktop\\a") is False
    environment(PUBLIC="D:\\Shared")
    assert taker.is_public("D:\\Shared\\Desktop\\a") is True
