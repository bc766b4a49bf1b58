# Internet shortcuts and icon files: the line rules, the expansion of environment references,
# Pillow's largest ".ico" frame, and ExtractIconExW with its icon destroyed.
import types

import pytest
from PIL import Image

from glyphsmith.icons import bgra, solid
from support import native_entries, stub_os, stub_path

FILE = "model/zeviz_model/glyphsmith"


@pytest.fixture
def handed(smith):
    """What _extract_url_icon hands on: [(icon_file, idx)]."""
    seen = []
    smith._extract_from_iconfile = lambda icon_file, idx: seen.append((icon_file, idx)) or "picture"
    return seen


@pytest.fixture
def shortcut(tmp_path):
    def write(text, raw=None):
        path = tmp_path / "link.url"
        path.write_bytes(raw if raw is not None else text.encode())
        return str(path)
    return write


@pytest.fixture
def icon_file(tmp_path):
    path = tmp_path / "App.ICO"
    Image.new("RGBA", (16, 16), (1, 2, 3, 255)).save(path, sizes=[(16, 16)])
    return str(path)


@pytest.mark.parametrize("lines, idx", [
    (["[InternetShortcut]", "IconFile={f}", "IconIndex=3"], 3),
    (["ICONFILE={f}", "iconindex=-12"], -12),
    (["  iconFile = nope", "   IconFile={f}", "IconIndex=1_0"], 10),
    (["IconFile=other", "IconFile={f}"], 0),
    (["IconIndex=7", "IconIndex=seven", "IconFile={f}"], 0),
    (["IconIndex=", "IconFile={f}"], 0),
    (["[Other]", "IconFile={f}", "IconIndex= +4 "], 4),
])
def test_line_rules(smith, handed, shortcut, icon_file, lines, idx):
    path = shortcut("\r\n".join(line.format(f=icon_file) for line in lines))
    assert smith._extract_url_icon(path) == "picture"
    assert handed == [(icon_file, idx)]


@pytest.mark.parametrize("text", ["", "IconFile =x", "IconIndex=3", "IconFile=", "URL=http://x"])
def test_no_icon_file(smith, handed, shortcut, text):
    assert smith._extract_url_icon(shortcut(text)) is None and handed == []


def test_a_byte_order_mark_hides_the_first_line(smith, handed, shortcut, icon_file):
    assert smith._extract_url_icon(shortcut("", ("\ufeffIconFile=" + icon_file).encode())) is None
    assert smith._extract_url_icon(shortcut("", b"\xff\xfe\nIconFile=" + icon_file.encode())) == "picture"


def test_newlines_of_every_kind(smith, handed, shortcut, icon_file):
    smith._extract_url_icon(shortcut(f"x\rIconFile={icon_file}\rIconIndex=2\nend"))
    assert handed == [(icon_file, 2)]


def test_missing_or_unreadable_shortcuts(smith, handed, tmp_path):
    assert smith._extract_url_icon(str(tmp_path / "none.url")) is None
    assert smith._extract_url_icon(str(tmp_path)) is None
    assert handed == []


def test_a_missing_icon_file_and_an_unset_variable(smith, handed, shortcut, monkeypatch):
    monkeypatch.delenv("NO_SUCH_VAR", raising=False)
    assert smith._extract_url_icon(shortcut("IconFile=%NO_SUCH_VAR%/x.ico")) is None
    assert handed == []


def test_environment_references_the_windows_way(smith, glyphsmith, handed, shortcut, monkeypatch):
    monkeypatch.setenv("SystemRoot", "C:\\Windows")
    expected = "C:\\Windows\\system32\\shell32.dll"
    stub_os(monkeypatch, glyphsmith, stub_path("expandvars", isfile=lambda p: p == expected))
    assert smith._extract_url_icon(shortcut("[X]\nIconFile=%SystemRoot%\\system32\\shell32.dll\nIconIndex=3")) \
        == "picture"
    assert handed == [(expected, 3)]


def test_the_largest_ico_frame(smith, tmp_path, desktop):
    path = tmp_path / "multi.ico"
    Image.new("RGBA", (256, 256), (10, 200, 30, 255)).save(path, sizes=[(16, 16), (32, 32), (256, 256)])
    img = smith._extract_from_iconfile(str(path), 5)
    assert img.mode == "RGBA" and img.size == (256, 256) and img.getpixel((100, 100)) == (10, 200, 30, 255)
    assert desktop.calls() == []


def test_a_png_named_ico_is_read_as_it_opens(smith, tmp_path, desktop):
    path = tmp_path / "fake.Ico"
    Image.new("RGB", (20, 10), (5, 6, 7)).save(path, format="PNG")
    img = smith._extract_from_iconfile(str(path), 0)
    assert img.mode == "RGBA" and img.size == (20, 10) and desktop.calls() == []


@pytest.mark.parametrize("name", ["broken.ico", "library.dll"])
def test_the_extraction_road(smith, tmp_path, desktop, name):
    path = tmp_path / name
    path.write_bytes(b"not an icon")
    desktop.add_file_icon(str(path), 32, bgra(solid(32, 32, (1, 2, 3, 255))), resource_id=101)
    desktop.add_file_icon(str(path), 48, bgra(solid(48, 48, (9, 8, 7, 255))), resource_id=102)
    for idx, colour in ((0, (1, 2, 3, 255)), (1, (9, 8, 7, 255)), (-102, (9, 8, 7, 255))):
        img = smith._extract_from_iconfile(str(path), idx)
        assert img.getpixel((5, 5)) == colour
    assert smith._extract_from_iconfile(str(path), 2) is None  # past the end
    extracts = [a for n, a in desktop.calls() if n == "ExtractIconExW"]
    assert [a[1] for a in extracts] == [0, 1, -102, 2] and all(a[3] is None and a[4] == 1 for a in extracts)
    assert [n for n, _ in desktop.calls()].count("DestroyIcon") == 3
    assert desktop.gdi_objects() == {"icons": [], "bitmaps": [], "dcs": []}


def test_the_picture_failing_destroys_the_icon(smith, tmp_path, desktop):
    path = tmp_path / "a.dll"
    path.write_bytes(b"")
    desktop.add_file_icon(str(path), 16, bgra(solid(16, 16, (1, 2, 3, 255))))
    smith._hicon_to_image = lambda h: 1 / 0
    assert smith._extract_from_iconfile(str(path), 0) is None
    assert desktop.gdi_objects()["icons"] == []


def test_the_area_lambda_and_its_entry(smith, glyphsmith, tmp_path, monkeypatch):
    class Size(tuple):
        def __getitem__(self, i):
            raise KeyboardInterrupt

    class Picture:
        ico = types.SimpleNamespace(sizes=lambda: [Size((1, 1)), Size((2, 2))])
    monkeypatch.setattr(glyphsmith, "Image", types.SimpleNamespace(open=lambda p: Picture()))
    with pytest.raises(KeyboardInterrupt) as info:
        smith._extract_from_iconfile(str(tmp_path / "x.ico"), 0)
    entry = "model.zeviz_model.glyphsmith.Glyphsmith._extract_from_iconfile"
    assert native_entries(info.value) == [(FILE, entry), (FILE, entry + ".lambda")]


def test_the_first_frame_of_largest_area(smith, glyphsmith, monkeypatch):
    asked = []

    class Picture:
        ico = types.SimpleNamespace(sizes=lambda: [(4, 8), (8, 4), (2, 2)],
                                    getimage=lambda size: asked.append(size) or Image.new("L", size))
    monkeypatch.setattr(glyphsmith, "Image", types.SimpleNamespace(open=lambda p: Picture()))
    assert smith._extract_from_iconfile("X.ICO", 0).size == (4, 8) and asked == [(4, 8)]
