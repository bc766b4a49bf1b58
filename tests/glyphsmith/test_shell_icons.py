# The shell's icons: the jumbo image list through its interface table and the large icon; every
# icon destroyed and every interface released exactly once, on every way out.
import ctypes

import pytest
from PIL import Image

from glyphsmith.icons import bgra, no_interface_alive, solid
from support import replacing

GLYPHSMITH = "model.zeviz_model.glyphsmith.Glyphsmith"


@pytest.fixture
def item(tmp_path, desktop):
    path = tmp_path / "item.txt"
    path.write_text("x")
    desktop.set_shell_icon(str(path), large=(32, bgra(solid(32, 32, (200, 0, 0, 255))), None),
                           jumbo=(256, bgra(solid(256, 256, (0, 0, 200, 255))), None))
    return str(path)


def names(desktop):
    return [n for n, _ in desktop.calls()]


def settled(desktop):
    assert desktop.gdi_objects() == {"icons": [], "bitmaps": [], "dcs": []} and no_interface_alive(desktop)


def test_jumbo(smith, item, desktop):
    img = smith._extract_jumbo(item)
    assert img.size == (256, 256) and img.getpixel((0, 0)) == (0, 0, 200, 255)
    calls = names(desktop)
    assert calls[:3] == ["SHGetFileInfoW", "SHGetImageList", "IImageList::GetIcon"]
    assert calls[-2:] == ["DestroyIcon", "IImageList::Release"] and calls.count("IImageList::Release") == 1
    flags = [a for n, a in desktop.calls() if n == "SHGetFileInfoW"][0]
    assert flags[1] == 0x80 and flags[4] == 0x4000
    assert [a for n, a in desktop.calls() if n == "SHGetImageList"][0][:2] == (4, "{46EB5926-582E-4017-9FDF-E8998DAA0950}")
    assert [a for n, a in desktop.calls() if n == "IImageList::GetIcon"][0][1:3] == (2, 1)
    settled(desktop)


def test_large(smith, item, desktop):
    img = smith._extract_shgfi_large(item)
    assert img.size == (32, 32) and img.getpixel((5, 5)) == (200, 0, 0, 255)
    assert names(desktop)[0] == "SHGetFileInfoW" and names(desktop)[-1] == "DestroyIcon"
    assert [a for n, a in desktop.calls() if n == "SHGetFileInfoW"][0][4] == 0x100
    settled(desktop)


@pytest.mark.parametrize("method", ["_extract_jumbo", "_extract_shgfi_large"])
def test_a_path_the_shell_cannot_see(smith, tmp_path, desktop, method):
    assert getattr(smith, method)(str(tmp_path / "missing")) is None
    assert names(desktop) == ["SHGetFileInfoW"]


@pytest.mark.parametrize("status", [1, -2147467259])
def test_image_list_failures_end_without_a_release(smith, item, desktop, status):
    smith.shell32 = replacing(smith.shell32, SHGetImageList=lambda *args: status)
    assert smith._extract_jumbo(item) is None
    assert "IImageList::Release" not in names(desktop)
    settled(desktop)


def test_get_icon_failing_releases_once_and_destroys_nothing(smith, item, desktop, monkeypatch):
    smith.SHFILEINFOW = type("Shfi", (smith.SHFILEINFOW,), {"iIcon": property(lambda self: 999)})
    assert smith._extract_jumbo(item) is None
    assert names(desktop).count("IImageList::Release") == 1 and "DestroyIcon" not in names(desktop)
    settled(desktop)


@pytest.mark.parametrize("method, passes", [("_extract_jumbo", False), ("_extract_shgfi_large", True)])
def test_an_error_of_the_picture_destroys_the_icon(smith, item, desktop, method, passes):
    def broken(hicon):
        raise MemoryError("picture")
    smith._hicon_to_image = broken
    if passes:
        with pytest.raises(MemoryError):
            getattr(smith, method)(item)
    else:
        assert getattr(smith, method)(item) is None
    calls = names(desktop)
    assert calls.count("DestroyIcon") == 1
    if method == "_extract_jumbo":
        assert calls[-2:] == ["DestroyIcon", "IImageList::Release"]
    settled(desktop)


@pytest.mark.parametrize("method", ["_extract_jumbo", "_extract_shgfi_large"])
def test_a_destroy_that_raises_leaves_the_picture(smith, item, desktop, method):
    real = smith.user32

    def destroy(h):
        real.DestroyIcon(h)
        raise OSError("destroy")
    smith.user32 = replacing(real, DestroyIcon=destroy)
    assert isinstance(getattr(smith, method)(item), Image.Image)
    settled(desktop)


def test_an_interrupt_in_the_jumbo_path_passes_after_the_release(smith, item, desktop):
    def interrupted(hicon):
        raise KeyboardInterrupt
    smith._hicon_to_image = interrupted
    with pytest.raises(KeyboardInterrupt):
        smith._extract_jumbo(item)
    assert names(desktop)[-2:] == ["DestroyIcon", "IImageList::Release"]
    settled(desktop)


def test_a_thousand_requests_leave_nothing_alive(smith, item, desktop, tmp_path):
    folder = str(tmp_path)
    for i in range(500):
        smith._mem.clear()
        for path in (item, folder):
            assert smith.get_data_uri(path, 48).startswith("data:image/png;base64,")
        if i % 50 == 0:
            desktop.clear_calls()
    settled(desktop)
