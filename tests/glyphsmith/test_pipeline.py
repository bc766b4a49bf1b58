# The icon request: placeholders for empty and missing paths, the key and its path forms, the
# memory cache and its bound, the cache directory, the order of the extraction paths and the
# blank test; any failure gives the "file" placeholder.
import base64
import hashlib
import io
import ntpath
import os
import threading
import types

import pytest
from PIL import Image

from glyphsmith.icons import bgra, no_interface_alive, solid
from support import native_entries, replacing, stub_os, stub_path

PREFIX = "data:image/png;base64,"
GLYPHSMITH = "model.zeviz_model.glyphsmith.Glyphsmith"


def decode(uri):
    return Image.open(io.BytesIO(base64.b64decode(uri[len(PREFIX):]))).convert("RGBA")


def key_of(smith, path, px, mtime=None):
    norm = os.path.normcase(os.path.abspath(os.path.normpath(path)))
    mtime = int(os.path.getmtime(path)) if mtime is None else mtime
    return hashlib.md5(f"v4|{px}|{norm}|{mtime}".encode()).hexdigest()


@pytest.fixture
def item(tmp_path, desktop):
    """A file whose shell icon is a 32 px red square (large) and a 256 px blue disc-ish (jumbo)."""
    def make(name="item.txt", jumbo=(20, 40, 200, 255), large=(200, 20, 20, 255), set_icon=True):
        path = tmp_path / name
        path.write_text("x")
        if set_icon:
            desktop.set_shell_icon(str(path), large=(32, bgra(solid(32, 32, large)), None),
                                   jumbo=(256, bgra(solid(256, 256, jumbo)), None))
        return str(path)
    return make


def test_a_fresh_request_is_extracted_finished_cached_and_written(smith, item, cache_dir, desktop):
    path = item()
    uri = smith.get_data_uri(path, 64)
    img = decode(uri)
    assert img.size == (64, 64) and img.getpixel((32, 32)) == (20, 40, 200, 255)
    key = key_of(smith, path, 64)
    assert smith._mem == {key: uri}
    assert (cache_dir / f"{key}.png").read_bytes() == base64.b64decode(uri[len(PREFIX):])
    assert sorted(os.listdir(cache_dir)) == [f"{key}.png"]  # no temporary file left
    assert desktop.gdi_objects() == {"icons": [], "bitmaps": [], "dcs": []} and no_interface_alive(desktop)


def test_the_second_request_is_a_memory_hit(smith, item, desktop):
    path = item()
    first = smith.get_data_uri(path)
    desktop.clear_calls()
    assert smith.get_data_uri(path) is first
    assert desktop.calls() == []


@pytest.mark.parametrize("path", ["", None, 0, [], False])
def test_a_false_path_gets_the_file_placeholder_without_com(smith, desktop, path):
    assert smith.get_data_uri(path, 64) == smith._fallback("file", 64)
    assert desktop.calls() == [] and smith._mem == {}


def test_a_missing_path_gets_the_missing_placeholder(smith, tmp_path, cache_dir, desktop):
    assert smith.get_data_uri(str(tmp_path / "nope.txt"), 48) == smith._fallback("missing", 48)
    assert [n for n, _ in desktop.calls()] == ["CoInitializeEx"]
    assert os.listdir(cache_dir) == [] and smith._mem == {}


@pytest.mark.parametrize("px, edge", [(None, 96), (0, 96), (96, 96), ("", 96), ([], 96), (64.7, 64), ("64", 64)])
def test_edge_lengths_share_keys(smith, item, px, edge):
    path = item()
    uri = smith.get_data_uri(path, px)
    assert list(smith._mem) == [key_of(smith, path, edge)] and decode(uri).size == (edge, edge)


@pytest.mark.parametrize("px, error", [("abc", ValueError), (object(), TypeError), ([1], TypeError)])
def test_an_edge_length_that_does_not_convert_raises_before_anything(smith, item, desktop, px, error):
    path = item()
    desktop.clear_calls()
    with pytest.raises(error) as info:
        smith.get_data_uri(path, px)
    assert desktop.calls() == [] and native_entries(info.value) == [("model/zeviz_model/glyphsmith",
                                                                     f"{GLYPHSMITH}.get_data_uri")]


def test_two_edge_lengths_two_keys_and_files(smith, item, cache_dir):
    path = item()
    smith.get_data_uri(path, 48)
    smith.get_data_uri(path, 64)
    assert len(smith._mem) == 2 and len(os.listdir(cache_dir)) == 2


def test_modification_time_in_whole_seconds(smith, item, cache_dir):
    path = item()
    os.utime(path, (1000, 1000.2))
    smith.get_data_uri(path, 48)
    os.utime(path, (1000, 1000.9))  # same second: same key
    smith.get_data_uri(path, 48)
    assert len(smith._mem) == 1
    os.utime(path, (1000, 1001.0))
    smith.get_data_uri(path, 48)
    assert len(smith._mem) == 2 and len(os.listdir(cache_dir)) == 2


class Version:
    """A cache version whose format() and str() differ: the key is an f-string, so format() counts."""
    def __format__(self, spec):
        return "formatted" + spec

    def __str__(self):
        return "plain"


def test_the_key_formats_its_fields_as_an_f_string(smith, item):
    path = item()
    smith.CACHE_VERSION = Version()
    smith.get_data_uri(path, 48)
    norm = os.path.normcase(os.path.abspath(path))
    text = f"formatted|48|{norm}|{int(os.path.getmtime(path))}"
    assert list(smith._mem) == [hashlib.md5(text.encode()).hexdigest()]


def windows_os(glyphsmith, monkeypatch, exists):
    path = stub_path("normpath", "normcase", "abspath", "join", "dirname", exists=exists, isfile=lambda p: False,
                     isdir=lambda p: False, getmtime=lambda p: 5.5)
    stub_os(monkeypatch, glyphsmith, path, getpid=os.getpid, replace=os.replace, remove=os.remove)


def test_path_forms_share_a_key_through_windows_paths(smith, glyphsmith, monkeypatch):
    seen = []

    def exists(p):
        seen.append(p)
        return True
    windows_os(glyphsmith, monkeypatch, exists)
    smith._extract_image = lambda p: Image.new("RGBA", (8, 8), (1, 2, 3, 255))
    a = smith.get_data_uri("C:/Users/x/a.txt", 48)
    b = smith.get_data_uri("c:\\users\\x\\.\\a.txt", 48)
    assert a == b and len(smith._mem) == 1
    assert seen == ["C:\\Users\\x\\a.txt", "c:\\users\\x\\a.txt"]  # normalised, case kept
    text = f"v4|48|{ntpath.normcase(ntpath.abspath('C:/Users/x/a.txt'))}|5"
    assert list(smith._mem) == [hashlib.md5(text.encode()).hexdigest()]


def test_a_text_that_cannot_be_encoded_gives_the_file_placeholder(smith, glyphsmith, monkeypatch):
    windows_os(glyphsmith, monkeypatch, lambda p: True)
    smith._extract_image = lambda p: pytest.fail("no key, no extraction")
    assert smith.get_data_uri("C:\\x\ud800.txt", 48) == smith._fallback("file", 48)
    assert smith._mem == {}


def test_the_memory_cache_is_emptied_past_4000_entries(smith, item, cache_dir):
    path = item()
    smith._mem.update((f"k{i}", "x") for i in range(4000))
    uri = smith.get_data_uri(path, 48)
    assert uri.startswith(PREFIX) and smith._mem == {}
    assert smith.get_data_uri(path, 48) == uri  # from the cache file
    assert list(smith._mem.values()) == [uri]
    smith._mem.update((f"k{i}", "x") for i in range(4001))
    smith._mem.pop(key_of(smith, path, 48))
    assert smith.get_data_uri(path, 48) == uri  # read back: stored without the bound test
    assert len(smith._mem) == 4002
    smith._mem.pop("k0")
    smith._mem.pop("k1")
    smith.get_data_uri(item("other.txt"), 48)  # 4000 + 1 fresh: emptied
    assert smith._mem == {}


def test_4000_entries_are_kept(smith, item):
    smith._mem.update((f"k{i}", "x") for i in range(3999))
    uri = smith.get_data_uri(item(), 48)
    assert len(smith._mem) == 4000 and uri in smith._mem.values()


def test_cache_files_read_back_without_validation(smith, item, cache_dir):
    path = item()
    key = key_of(smith, path, 48)
    (cache_dir / f"{key}.png").write_bytes(b"")
    assert smith.get_data_uri(path, 48) == PREFIX and smith._mem == {key: PREFIX}


def test_an_unreadable_cache_file_is_replaced(smith, item, cache_dir):
    path = item()
    key = key_of(smith, path, 48)
    (cache_dir / f"{key}.png").mkdir()  # a directory of that name: not a regular file
    uri = smith.get_data_uri(path, 48)
    assert decode(uri).size == (48, 48)
    smith._png_file_to_uri = lambda p: ""
    smith._mem.clear()
    os.rmdir(cache_dir / f"{key}.png")
    (cache_dir / f"{key}.png").write_bytes(b"old")
    assert smith.get_data_uri(path, 48) == uri
    assert (cache_dir / f"{key}.png").read_bytes() == base64.b64decode(uri[len(PREFIX):])


def test_a_cache_directory_that_cannot_be_written(smith, item, cache_dir):
    path = item()
    os.rmdir(cache_dir)
    uri = smith.get_data_uri(path, 48)
    assert uri.startswith(PREFIX) and len(smith._mem) == 1 and not cache_dir.exists()


def test_a_cache_folder_as_long_as_the_final_name_allows_is_written(desktop, glyphsmith, item, tmp_path):
    """The longest cache folder whose files still fit the system's path limit."""
    longest = os.pathconf(tmp_path, "PC_PATH_MAX") - 1  # without the terminating NUL
    remaining = longest - len(os.sep) - len("0" * 32 + ".png") - len(str(tmp_path))
    parts = []
    while remaining > 400:
        parts.append("d" * 200)
        remaining -= 201
    parts += ["e" * ((remaining - 2) // 2), "f" * (remaining - 2 - (remaining - 2) // 2)]
    folder = os.path.join(str(tmp_path), *parts)
    smith = glyphsmith.Glyphsmith(folder)
    path = item()
    uri = smith.get_data_uri(path, 48)
    disk = os.path.join(folder, key_of(smith, path, 48) + ".png")
    assert len(disk) == longest and os.listdir(folder) == [os.path.basename(disk)]
    with open(disk, "rb") as f:
        assert f.read() == base64.b64decode(uri[len(PREFIX):])


class Unwritable:
    """PNG bytes that the opened file refuses to take."""


@pytest.mark.parametrize("failing", ["write", "replace"])
def test_a_write_that_fails_after_its_temporary_file_exists_leaves_nothing(smith, glyphsmith, item, cache_dir,
                                                                         monkeypatch, failing):
    path = item()
    present = []

    def replace(src, dst):
        present.append(os.listdir(cache_dir))
        raise OSError(28, "No space left on device")

    if failing == "write":
        real, pngs = smith._image_to_png_bytes, iter([Unwritable()])
        smith._image_to_png_bytes = lambda img: next(pngs, None) or real(img)  # the placeholder's are real
        assert smith.get_data_uri(path, 48) == smith._fallback("file", 48)
    else:
        monkeypatch.setattr(glyphsmith, "os", replacing(os, replace=replace))
        uri = smith.get_data_uri(path, 48)
        assert decode(uri).size == (48, 48) and smith._mem == {key_of(smith, path, 48): uri}
        (names,) = present
        assert len(names) == 1 and names[0].endswith(".tmp")
    assert os.listdir(cache_dir) == []


@pytest.mark.parametrize("cache", [None, 5])
def test_a_cache_dir_that_is_not_a_path_gives_the_file_placeholder(glyphsmith, item, cache):
    smith = glyphsmith.Glyphsmith(cache)
    assert smith.get_data_uri(item(), 48) == smith._fallback("file", 48)


@pytest.mark.parametrize("folder, kind", [(False, "file"), (True, "folder")])
def test_blank_results_give_placeholders_and_are_not_cached(smith, tmp_path, desktop, folder, kind, cache_dir):
    path = tmp_path / "thing"
    path.mkdir() if folder else path.write_text("x")
    clear = bgra(solid(256, 256, (9, 9, 9, 16)))
    desktop.set_shell_icon(str(path), large=(32, bgra(solid(32, 32, (9, 9, 9, 16))), None), jumbo=(256, clear, None))
    assert smith.get_data_uri(str(path), 48) == smith._fallback(kind, 48)
    assert smith._mem == {} and os.listdir(cache_dir) == []


def test_shell_defaults_for_files_and_folders(smith, tmp_path):
    (tmp_path / "f.bin").write_bytes(b"")
    file_uri = smith.get_data_uri(str(tmp_path / "f.bin"), 48)
    folder_uri = smith.get_data_uri(str(tmp_path), 48)
    assert file_uri != folder_uri and decode(file_uri).getpixel((24, 24))[3] == 255


def test_any_error_gives_the_file_placeholder(smith, item):
    path = item()
    smith._extract_image = lambda p: 1 / 0
    assert smith.get_data_uri(path, 48) == smith._fallback("file", 48)


def test_an_error_of_the_guards_own_placeholder_passes(smith, item):
    def broken(kind, px):
        raise LookupError(kind)
    smith._fallback = broken
    with pytest.raises(LookupError, match="file"):
        smith.get_data_uri("", 48)


@pytest.mark.parametrize("road, expected", [
    ({"url": "V", "jumbo": "V", "large": "V"}, "url"),
    ({"url": "B", "jumbo": "V", "large": "V"}, "jumbo"),
    ({"url": None, "jumbo": "B", "large": "V"}, "large"),
    ({"url": None, "jumbo": "B", "large": "B"}, "jumbo"),
    ({"url": None, "jumbo": None, "large": "B"}, "large"),
    ({"url": None, "jumbo": None, "large": None}, None),
])
@pytest.mark.parametrize("name", ["a.url", "b.URL", "c.txt"])
def test_the_order_of_the_extraction_paths(smith, road, expected, name):
    pictures = {k: None if v is None else Image.new("RGBA", (4, 4), (1, 1, 1, 200 if v == "V" else 16))
                for k, v in road.items()}
    asked = []

    def path_of(kind):
        return lambda path: asked.append(kind) or pictures[kind]
    smith._extract_url_icon, smith._extract_jumbo, smith._extract_shgfi_large = map(path_of, ("url", "jumbo", "large"))
    result = smith._extract_image(name)
    is_url = name.lower().endswith(".url")
    if not is_url and expected == "url":
        expected = "jumbo"
    assert result is (None if expected is None else pictures[expected])
    assert asked[0] == ("url" if is_url else "jumbo")


@pytest.mark.parametrize("img, result", [
    (None, False), (Image.new("RGBA", (2, 2), (0, 0, 0, 16)), False), (Image.new("RGBA", (2, 2), (0, 0, 0, 17)), True),
    (Image.new("RGB", (2, 2)), True), (Image.new("LA", (2, 2)), True), ("text", True), (0, True),
    # `_, hi = ...` unpacks exactly two values; anything else is an error, and errors count as not blank
    (types.SimpleNamespace(mode="RGBA", getchannel=lambda band: types.SimpleNamespace(getextrema=lambda: (0, 5, 9))),
     True),
    (types.SimpleNamespace(mode="RGBA", getchannel=lambda band: types.SimpleNamespace(getextrema=lambda: [0, 5])),
     False),
])
def test_nonblank(glyphsmith, img, result):
    assert glyphsmith.Glyphsmith._nonblank(img) is result


def test_requests_on_threads_start_com_on_each(smith, item, desktop):
    path = item()
    threads = [threading.Thread(target=smith.get_data_uri, args=(path, 48)) for _ in range(3)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert len([1 for n, _ in desktop.calls() if n == "CoInitializeEx"]) == 3


def test_threads_never_see_a_partial_cache_file(smith, item, cache_dir, desktop, tmp_path):
    paths = [item(f"item{i}.txt", jumbo=(20 * i, 40, 200, 255)) for i in range(3)] + [str(tmp_path)]
    stop = threading.Event()
    seen, bad, answers = [], [], []

    def reader():
        while not stop.is_set():
            for name in os.listdir(cache_dir):
                if not name.endswith(".png"):
                    continue
                try:
                    data = (cache_dir / name).read_bytes()
                except FileNotFoundError:
                    continue  # removed by the emptier between the listing and the read
                seen.append(name)
                try:
                    Image.open(io.BytesIO(data)).load()
                except Exception as error:  # a partial file
                    bad.append((name, len(data), error))

    def emptier():
        while not stop.is_set():
            smith._mem.clear()
            for name in os.listdir(cache_dir):
                if name.endswith(".png"):
                    try:
                        os.remove(cache_dir / name)
                    except FileNotFoundError:
                        pass
            stop.wait(0.002)

    def requester(n):
        for i in range(500):
            answers.append(smith.get_data_uri(paths[(n + i) % len(paths)], (48, 64)[i % 2]))

    helpers = [threading.Thread(target=reader), threading.Thread(target=emptier)]
    workers = [threading.Thread(target=requester, args=(n,)) for n in range(8)]
    for t in helpers + workers:
        t.start()
    for t in workers:
        t.join()
    stop.set()
    for t in helpers:
        t.join()
    assert bad == [] and seen
    assert len(answers) == 4000 and all(a.startswith(PREFIX) and decode(a).size in ((48, 48), (64, 64))
                                        for a in set(answers))
    assert not [n for n in os.listdir(cache_dir) if not n.endswith(".png")]  # no temporary file left
    assert desktop.gdi_objects() == {"icons": [], "bitmaps": [], "dcs": []} and no_interface_alive(desktop)
