# The winreg stand-in: values under the current user as a test sets them, read as CPython's
# winreg reads them on Windows.
import winreg

import pytest

KEY = "Control Panel\\Desktop"


def test_values_come_back_with_their_types(desktop):
    desktop.set_registry_value(KEY, "WallpaperStyle", "10")
    desktop.set_registry_value(KEY, "TileWallpaper", 0)
    desktop.set_registry_value(KEY, "Raw", b"\x01", winreg.REG_BINARY)
    with winreg.OpenKey(winreg.HKEY_CURRENT_USER, KEY) as key:
        assert winreg.QueryValueEx(key, "WallpaperStyle") == ("10", winreg.REG_SZ)
        assert winreg.QueryValueEx(key, "tilewallpaper") == (0, winreg.REG_DWORD)
        assert winreg.QueryValueEx(key, "Raw") == (b"\x01", winreg.REG_BINARY)
    assert not key


@pytest.mark.parametrize("path, name", [("Control Panel\\Nowhere", "x"), (KEY, "Missing")])
def test_missing_keys_and_values_raise_file_not_found(desktop, path, name):
    desktop.set_registry_value(KEY, "WallpaperStyle", "10")
    with pytest.raises(FileNotFoundError) as info:
        with winreg.OpenKey(winreg.HKEY_CURRENT_USER, path, 0, winreg.KEY_READ) as key:
            winreg.QueryValueEx(key, name)
    assert info.value.winerror == 2


def test_keys_above_a_value_exist_and_a_closed_key_is_refused(desktop):
    desktop.set_registry_value("Software\\A\\B", "v", 1)
    key = winreg.OpenKey(winreg.HKEY_CURRENT_USER, "Software\\A")
    sub = winreg.OpenKey(key, "B")
    assert winreg.QueryValueEx(sub, "v") == (1, winreg.REG_DWORD)
    winreg.CloseKey(sub)
    winreg.CloseKey(sub)  # twice is fine
    with pytest.raises(OSError) as info:
        winreg.QueryValueEx(sub, "v")
    assert info.value.winerror == 6
    key.Close()


def test_reset_empties_the_registry(desktop):
    desktop.set_registry_value(KEY, "WallpaperStyle", "10")
    desktop.reset()
    with pytest.raises(FileNotFoundError):
        winreg.OpenKey(winreg.HKEY_CURRENT_USER, KEY)
