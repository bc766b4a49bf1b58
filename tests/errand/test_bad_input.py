# Every public method of Errand against bad input: path lists of mixed types, bytes, lone
# surrogates, objects whose __fspath__ or truth test raises, and arbitrary clipboard contents.
# Each gives its promised result or one of the errors the path functions raise, never a crash,
# and leaves no block behind and the clipboard closed.
import struct

from hypothesis import given
from hypothesis import strategies as st

from bad_input import SETTINGS, BadPath, path_lists, truth_values
from clipboard_blocks import CF_HDROP

PATH_ERRORS = (TypeError, ValueError, BadPath)


def settled(desktop):
    assert desktop.clipboard()["open_by"] == 0
    assert [owner for *_, owner in desktop.global_blocks()] == ["clipboard"] * len(desktop.clipboard()["formats"])
    assert desktop.unimplemented() == [] and desktop.faults() == []


@SETTINGS
@given(paths=path_lists, cut=truth_values)
def test_copy_files(e, desktop, paths, cut):
    desktop.reset()
    try:
        assert e.copy_files(paths, cut) in (True, False)
    except PATH_ERRORS:
        pass  # refused as the path functions refuse it; the clipboard must still be settled
    settled(desktop)


@SETTINGS
@given(files=st.one_of(st.none(), st.binary(max_size=64),
                       st.lists(st.text(max_size=8), max_size=4).map(
                           lambda names: struct.pack("<Iiiii", 20, 0, 0, 0, 1)
                           + ("".join(n + "\0" for n in names) + "\0").encode("utf-16-le", "surrogatepass"))),
       effect=st.one_of(st.none(), st.binary(max_size=9)))
def test_paste_files(e, desktop, files, effect):
    desktop.reset()
    if files is not None:
        desktop.put_clipboard(CF_HDROP, files)
    if effect is not None:
        desktop.put_clipboard("Preferred DropEffect", effect)
    paths, is_cut = e.paste_files()
    assert type(paths) is list and all(type(p) is str and p for p in paths)
    assert is_cut is (effect is not None and len(effect) >= 4
                      and (struct.unpack("<I", effect[:4])[0] & 3) == 2)
    settled(desktop)


@SETTINGS
@given(paths=path_lists, silent=truth_values)
def test_delete_to_recycle(e, desktop, paths, silent):
    desktop.reset()
    # Whatever exists among the generated paths ("/", "."), the system is told to move nothing.
    desktop.set_file_operation_outcome(0)
    try:
        assert e.delete_to_recycle(paths, silent) in (True, False)
    except PATH_ERRORS:
        pass  # refused as the path functions refuse it, before the system is called
    assert desktop.recycle_bin()["items"] == []
    settled(desktop)
