# Glyphsmith's constructor: the cache directory, the starting state, the bound libraries, the six
# records in the platform's layout, the declared system functions and the image-list identifier.
import ctypes
import gc
import os
import threading
import weakref
from ctypes import wintypes as W

import pytest

from support import native_entries

P = ctypes.POINTER
WCHAR = ctypes.sizeof(ctypes.c_wchar)
GLYPHSMITH = "model.zeviz_model.glyphsmith"


def pointee(pointer_type):
    """What a pointer type points to; a type that is no pointer type has none."""
    assert issubclass(pointer_type, ctypes._Pointer)
    return pointer_type._type_


# record, size, {field: offset}
LAYOUTS = [
    ("GUID", 16, {"Data1": 0, "Data2": 4, "Data3": 6, "Data4": 8}),
    ("SHFILEINFOW", 16 + 340 * WCHAR, {"hIcon": 0, "iIcon": 8, "dwAttributes": 12, "szDisplayName": 16,
                                      "szTypeName": 16 + 260 * WCHAR}),
    ("ICONINFO", 32, {"fIcon": 0, "xHotspot": 4, "yHotspot": 8, "hbmMask": 16, "hbmColor": 24}),
    ("BITMAP", 32, {"bmType": 0, "bmWidth": 4, "bmHeight": 8, "bmWidthBytes": 12, "bmPlanes": 16,
                    "bmBitsPixel": 18, "bmBits": 24}),
    ("BITMAPINFOHEADER", 40, {"biSize": 0, "biWidth": 4, "biHeight": 8, "biPlanes": 12, "biBitCount": 14,
                              "biCompression": 16, "biSizeImage": 20, "biXPelsPerMeter": 24,
                              "biYPelsPerMeter": 28, "biClrUsed": 32, "biClrImportant": 36}),
    ("BITMAPINFO", 52, {"bmiHeader": 0, "bmiColors": 40}),
]

# library, function, result (`...`: left undeclared), arguments; record names are the instance's own.
DECLARATIONS = [
    ("shell32", "SHGetFileInfoW", ctypes.c_size_t, [W.LPCWSTR, W.DWORD, "SHFILEINFOW", W.UINT, W.UINT]),
    ("shell32", "SHGetImageList", ctypes.c_int, [ctypes.c_int, "GUID", P(ctypes.c_void_p)]),
    ("shell32", "ExtractIconExW", W.UINT, [W.LPCWSTR, ctypes.c_int, P(W.HICON), P(W.HICON), W.UINT]),
    ("user32", "GetIconInfo", W.BOOL, [W.HICON, "ICONINFO"]),
    ("user32", "DestroyIcon", ..., [W.HICON]),
    ("user32", "GetDC", W.HDC, [W.HWND]),
    ("user32", "ReleaseDC", ..., [W.HWND, W.HDC]),
    ("gdi32", "CreateCompatibleDC", W.HDC, [W.HDC]),
    ("gdi32", "DeleteDC", ..., [W.HDC]),
    ("gdi32", "DeleteObject", ..., [W.HGDIOBJ]),
    ("gdi32", "GetObjectW", ctypes.c_int, [W.HGDIOBJ, ctypes.c_int, W.LPVOID]),
    ("gdi32", "GetDIBits", ctypes.c_int, [W.HDC, W.HBITMAP, W.UINT, W.UINT, W.LPVOID, W.LPVOID, W.UINT]),
]


def test_state_after_construction(smith, cache_dir, desktop):
    assert list(vars(smith)) == ["cache_dir", "_mem", "_fallback_cache", "_tls", "user32", "shell32", "gdi32",
                                 "GUID", "SHFILEINFOW", "ICONINFO", "BITMAP", "BITMAPINFOHEADER", "BITMAPINFO",
                                 "IID_IImageList"]
    assert smith.cache_dir == str(cache_dir) and cache_dir.is_dir()
    assert smith._mem == {} and smith._fallback_cache == {}
    assert isinstance(smith._tls, threading.local)
    for name in ("user32", "shell32", "gdi32"):
        library = getattr(smith, name)
        assert isinstance(library, ctypes.WinDLL) and library._name == name
        assert library._FuncPtr._flags_ & ctypes._FUNCFLAG_USE_LASTERROR
    assert desktop.calls() == []  # COM is started by requests, not by the constructor


@pytest.mark.parametrize("record, size, offsets", LAYOUTS, ids=[r for r, _, _ in LAYOUTS])
def test_records_have_the_platform_layout(smith, record, size, offsets):
    cls = getattr(smith, record)
    assert ctypes.sizeof(cls) == size
    assert {name: getattr(cls, name).offset for name, _ in cls._fields_} == offsets
    assert (cls.__module__, cls.__qualname__) == (GLYPHSMITH, f"Glyphsmith._define_structs.<locals>.{record}")
    assert bytes(cls()) == bytes(size)


def test_text_arrays_end_at_the_first_nul(smith):
    info = smith.SHFILEINFOW()
    info.szDisplayName = "report.txt"
    info.szTypeName = "Text Document"
    assert (info.szDisplayName, info.szTypeName) == ("report.txt", "Text Document")
    with pytest.raises(ValueError):
        info.szTypeName = "x" * 81


def test_fields_take_the_platform_widths(smith):
    bm = smith.BITMAP(0, -2**31, 2**31 - 1)
    assert (bm.bmWidth, bm.bmHeight) == (-2**31, 2**31 - 1)
    header = smith.BITMAPINFOHEADER(2**32 - 1, -5)
    assert (header.biSize, header.biWidth) == (2**32 - 1, -5)
    header.biWidth = 2**31  # the 32-bit field wraps, as the platform's LONG does
    assert header.biWidth == -2**31


@pytest.mark.parametrize("library, function, result, arguments", DECLARATIONS, ids=[d[1] for d in DECLARATIONS])
def test_declared_functions(smith, library, function, result, arguments):
    fn = getattr(getattr(smith, library), function)
    # A record of the instance is named by a pointer type of the declaration's own, not ctypes' cached one.
    declared = [pointee(t) if isinstance(a, str) else t for a, t in zip(arguments, fn.argtypes)]
    assert len(fn.argtypes) == len(arguments)
    assert declared == [getattr(smith, a) if isinstance(a, str) else a for a in arguments]
    assert fn.restype is (ctypes.c_int if result is ... else result)


def test_image_list_identifier():
    # Checked against the identifier's text through the standard UUID parsing.
    import uuid
    from model.zeviz_model.glyphsmith import Glyphsmith
    smith = Glyphsmith(None)
    expected = uuid.UUID("46EB5926-582E-4017-9FDF-E8998DAA0950").bytes_le
    assert bytes(smith.IID_IImageList) == expected
    assert isinstance(smith.IID_IImageList, smith.GUID)


def test_instances_have_their_own_types_and_libraries(glyphsmith, tmp_path):
    a, b = glyphsmith.Glyphsmith(str(tmp_path / "a")), glyphsmith.Glyphsmith(str(tmp_path / "b"))
    for name in ("GUID", "SHFILEINFOW", "ICONINFO", "BITMAP", "BITMAPINFOHEADER", "BITMAPINFO",
                 "user32", "shell32", "gdi32"):
        assert getattr(a, name) is not getattr(b, name)
    assert a.user32.GetIconInfo is not b.user32.GetIconInfo
    assert a.user32.GetIconInfo.argtypes[1] is not b.user32.GetIconInfo.argtypes[1]
    assert bytes(a.IID_IImageList) == bytes(b.IID_IImageList)


def test_instances_leave_nothing_in_the_pointer_type_cache(glyphsmith, tmp_path):
    gc.collect()
    before = dict(ctypes._pointer_type_cache)
    instances = []
    for _ in range(200):
        smith = glyphsmith.Glyphsmith(str(tmp_path))
        instances.append(weakref.ref(smith))
        del smith
    gc.collect()
    assert ctypes._pointer_type_cache == before
    assert [ref for ref in instances if ref() is not None] == []


def test_directory_made_with_its_parents_and_an_existing_one_accepted(glyphsmith, tmp_path):
    deep = tmp_path / "a" / "b" / "c"
    glyphsmith.Glyphsmith(str(deep))
    (deep / "kept.png").write_bytes(b"x")
    glyphsmith.Glyphsmith(deep)  # a path object is used as it is given
    assert (deep / "kept.png").read_bytes() == b"x"


def _refusing_dir(tmp_path):
    locked = tmp_path / "locked"
    locked.mkdir()
    locked.chmod(0o500)
    return locked / "cache"


@pytest.mark.parametrize("make_dir", [
    lambda tmp: str((tmp / "file.txt").write_bytes(b"") and tmp / "file.txt"),
    lambda tmp: str(tmp / "file.txt" / "below"),
    _refusing_dir,
    lambda tmp: None,
    lambda tmp: 12345678,
    lambda tmp: "bad\0name",
], ids=["names-a-file", "below-a-file", "access-denied", "none", "number", "nul"])
def test_a_directory_that_cannot_be_made_is_ignored(glyphsmith, tmp_path, make_dir):
    (tmp_path / "file.txt").write_bytes(b"")
    cache_dir = make_dir(tmp_path)
    if cache_dir is not None and not isinstance(cache_dir, (str, int)):
        cache_dir = str(cache_dir)
    if os.geteuid() == 0 and make_dir is _refusing_dir:
        pytest.skip("root ignores directory permissions")
    smith = glyphsmith.Glyphsmith(cache_dir)
    assert smith.cache_dir == cache_dir and smith._mem == {}


def test_an_interrupt_while_making_the_directory_passes(glyphsmith, monkeypatch, tmp_path):
    def interrupted(*args, **kwargs):
        raise KeyboardInterrupt
    monkeypatch.setattr(glyphsmith.os, "makedirs", interrupted)
    with pytest.raises(KeyboardInterrupt) as info:
        glyphsmith.Glyphsmith(str(tmp_path))
    assert native_entries(info.value) == [("model/zeviz_model/glyphsmith", f"{GLYPHSMITH}.Glyphsmith.__init__")]


@pytest.mark.parametrize("library, function", [(d[0], d[1]) for d in DECLARATIONS])
def test_a_missing_declared_function_fails_the_constructor(glyphsmith, desktop, tmp_path, library, function):
    desktop.hide_export(library, function)
    with pytest.raises(AttributeError) as info:
        glyphsmith.Glyphsmith(str(tmp_path))
    assert function in str(info.value)
    assert native_entries(info.value) == [
        ("model/zeviz_model/glyphsmith", f"{GLYPHSMITH}.Glyphsmith.__init__"),
        ("model/zeviz_model/glyphsmith", f"{GLYPHSMITH}.Glyphsmith._define_protos"),
    ]


def test_the_record_types_are_read_through_the_instance(glyphsmith, tmp_path):
    class Odd(glyphsmith.Glyphsmith):
        def _define_structs(self):
            super()._define_structs()
            self.GUID = type("GUID", (ctypes.Structure,), {"_fields_": [("Data1", W.DWORD), ("Data2", W.WORD),
                                                                         ("Data3", W.WORD),
                                                                         ("Data4", ctypes.c_ubyte * 8)]})
    smith = Odd(str(tmp_path))
    assert pointee(smith.shell32.SHGetImageList.argtypes[1]) is smith.GUID
    assert bytes(smith.IID_IImageList) == bytes.fromhex("2659eb462e5817409fdfe8998daa0950")
