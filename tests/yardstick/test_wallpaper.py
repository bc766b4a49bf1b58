# The wallpaper: its file and time (only for an existing file), the fitting mode from the
# registry, and the desktop colour, each with its own fallback.
import os

import pytest

KEY = "Control Panel\\Desktop"


@pytest.mark.parametrize("style, tile, mode", [
    ("10", "0", "fill"),
    ("6", "0", "fit"),
    (" 6 ", "0", "fit"),
    ("06", "0", "center"),
    ("2", "0", "stretch"),
    ("22", "0", "span"),
    ("0", "1", "tile"),
    ("0", " 1 ", "tile"),
    ("0", "0", "center"),
    ("10", "1", "fill"),
    ("Fill", "0", "center"),
    (10, 0, "fill"),  # numbers as REG_DWORD
    (0, 1, "tile"),
    (22, 1, "span"),
    ("0", None, "center"),  # no TileWallpaper: the tile default
    (None, "1", "fill"),  # no WallpaperStyle: both defaults
])
def test_mode_table(ys, desktop, style, tile, mode):
    if style is not None:
        desktop.set_registry_value(KEY, "WallpaperStyle", style)
    if tile is not None:
        desktop.set_registry_value(KEY, "TileWallpaper", tile)
    assert ys.wallpaper()["mode"] == mode


def test_no_key_gives_fill(ys):
    assert ys.wallpaper() == {"path": "", "mtime": 0, "mode": "fill", "color": "#000000"}


def test_an_existing_file_gives_its_path_and_time(ys, desktop, tmp_path):
    picture = tmp_path / "wall.jpg"
    picture.write_bytes(b"jpeg")
    os.utime(picture, (1_700_000_000.25, 1_700_000_000.75))
    desktop.set_wallpaper(str(picture))
    result = ys.wallpaper()
    assert list(result) == ["path", "mtime", "mode", "color"]
    assert result["path"] == str(picture) and result["mtime"] == pytest.approx(1_700_000_000.75)
    assert type(result["mtime"]) is float


@pytest.mark.parametrize("make", [
    lambda p: None,  # reported but deleted
    lambda p: p.mkdir(),  # a directory
])
def test_a_missing_file_gives_no_path_and_no_time(ys, desktop, tmp_path, make):
    picture = tmp_path / "gone.jpg"
    make(picture)
    desktop.set_wallpaper(str(picture))
    desktop.set_desktop_color(0, 0x80, 0)
    assert ys.wallpaper() == {"path": "", "mtime": 0, "mode": "fill", "color": "#008000"}


def test_a_file_of_time_zero_counts_as_none(ys, desktop, tmp_path):
    picture = tmp_path / "epoch.jpg"
    picture.write_bytes(b"x")
    os.utime(picture, (0, 0))
    desktop.set_wallpaper(str(picture))
    assert ys.wallpaper()["path"] == "" and ys.wallpaper()["mtime"] == 0


@pytest.mark.parametrize("rgb, color", [((0x1F, 0x29, 0x37), "#1f2937"), ((255, 0, 0), "#ff0000"),
                                        ((0, 0, 255), "#0000ff"), ((1, 2, 3), "#010203")])
def test_desktop_colour(ys, desktop, rgb, color):
    desktop.set_desktop_color(*rgb)
    assert ys.wallpaper()["color"] == color


def test_each_piece_falls_back_on_its_own(ys, desktop):
    class Broken:
        def __getattr__(self, name):
            raise OSError(name)

    desktop.set_registry_value(KEY, "WallpaperStyle", "6")
    ys.user32 = Broken()
    assert ys.wallpaper() == {"path": "", "mtime": 0, "mode": "fit", "color": "#1f2937"}
