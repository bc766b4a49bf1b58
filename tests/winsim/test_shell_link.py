# The shell's link object over winsim's own link files: created in-process, IPersistFile::Load
# of a missing, foreign and proper file, and IShellLinkW::GetPath raw, expanded and cut to fit.
import ctypes
import uuid

import pytest

CLSID_ShellLink = "00021401-0000-0000-C000-000000000046"
IID_IShellLinkW = "000214F9-0000-0000-C000-000000000046"
IID_IPersistFile = "0000010B-0000-0000-C000-000000000046"
P = ctypes.c_void_p


def guid(text):
    return ctypes.create_string_buffer(uuid.UUID(text).bytes_le, 16)


def call(ptr, index, argtypes, *args):
    vtbl = P.from_address(ptr.value).value
    entry = P.from_address(vtbl + 8 * index).value
    return ctypes.WINFUNCTYPE(ctypes.c_int, P, *argtypes)(entry)(ptr, *args)


@pytest.fixture
def link(desktop):
    """(IShellLinkW, IPersistFile) of a new link object; both released after the test."""
    ole32 = ctypes.WinDLL("ole32")
    ole32.CoInitializeEx(None, 2)
    psl, ppf = P(), P()
    assert ole32.CoCreateInstance(guid(CLSID_ShellLink), None, 1, guid(IID_IShellLinkW), ctypes.byref(psl)) == 0
    assert call(psl, 0, [P, ctypes.POINTER(P)], guid(IID_IPersistFile), ctypes.byref(ppf)) == 0
    yield psl, ppf
    assert call(ppf, 2, []) == 1 and call(psl, 2, []) == 0
    assert [o["destroyed"] for o in desktop.com_objects() if o["kind"] == "shell link"] == [True]


def load(ppf, path):
    return call(ppf, 5, [ctypes.c_wchar_p, ctypes.c_uint32], path, 0) & 0xFFFFFFFF


def get_path(psl, size=1024, flags=4):
    buf = ctypes.create_unicode_buffer(size)
    return call(psl, 3, [ctypes.c_wchar_p, ctypes.c_int, P, ctypes.c_uint32], buf, size, None, flags), buf.value


def test_load_answers_for_missing_and_foreign_files(link, tmp_path):
    psl, ppf = link
    assert load(ppf, str(tmp_path / "missing.lnk")) == 0x80070002
    (tmp_path / "plain.txt").write_text("hello\n")
    assert load(ppf, str(tmp_path / "plain.txt")) == 0x80004005
    assert get_path(psl) == (1, "")  # nothing loaded: no path


@pytest.mark.parametrize("stored, flags, size, answer", [
    ("/opt/app", 4, 1024, (0, "/opt/app")),
    ("%WINSIM_LINK_ROOT%/app", 4, 1024, (0, "%WINSIM_LINK_ROOT%/app")),
    ("%WINSIM_LINK_ROOT%/app", 0, 1024, (0, "/srv/app")),
    ("%WINSIM_NO_SUCH%/app", 0, 1024, (0, "%WINSIM_NO_SUCH%/app")),
    ("/opt/application", 4, 5, (0, "/opt")),
    (None, 4, 1024, (1, "")),
], ids=["raw", "raw keeps references", "expanded", "unknown variable", "cut to fit", "no target"])
def test_get_path(link, tmp_path, monkeypatch, stored, flags, size, answer):
    monkeypatch.setenv("WINSIM_LINK_ROOT", "/srv")
    psl, ppf = link
    f = tmp_path / "app.lnk"
    f.write_text("[winsim shortcut]\n" + (f"target={stored}\n" if stored is not None else ""))
    assert load(ppf, str(f)) == 0
    assert get_path(psl, size, flags) == answer
