# Every public method of Errand against bad input: path lists of mixed types, bytes, lone
# surrogates, objects whose __fspath__ or truth test raises, and arbitrary clipboard contents.
# Each gives its promised result or one of the errors the path functions raise, never a crash,
# and leaves no block behind and the clipboard closed.
import struct

from hypothesis import given
from hypothesis import strategies as st

from bad_input import SETTINGS, BadPath, path_like, path_lists, path_texts, timeouts, truth_values
from clipboard_blocks import CF_HDROP

PATH_ERRORS = (TypeError, ValueError, OverflowError, BadPath)  # a huge integer is taken as a file descriptor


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


@SETTINGS
@given(path=path_like)
def test_is_local_fixed(e, desktop, path):
    desktop.reset()
    desktop.set_drive_type("C:\\", 3)
    try:
        assert e.is_local_fixed(path) in (True, False)
    except PATH_ERRORS:
        pass
    settled(desktop)


@SETTINGS
@given(step=st.sampled_from([None, ("OpenProcessToken", 1), ("GetTokenInformation", 1), ("GetTokenInformation", 2),
                             ("ConvertSidToStringSidW", 1)]))
def test_current_user_sid(e, desktop, step):
    desktop.reset()
    if step:
        desktop.fail_call(*step)
    assert e.current_user_sid() in ("", desktop.user_sid())
    assert desktop.kernel_handles() == [] and desktop.global_blocks() == []
    settled(desktop)


texts_or_not = st.one_of(path_texts, st.none(), st.integers(), st.binary(max_size=8), st.floats())


@SETTINGS
@given(exe=texts_or_not, params=texts_or_not)
def test_run_elevated_programs_and_parameters(e, desktop, exe, params):
    desktop.reset()
    desktop.refuse_elevation()  # whatever the texts name, nothing is started
    try:
        assert e.run_elevated(exe, params) is None
    except TypeError:
        assert not (exe is None or isinstance(exe, str)) or not (params is None or isinstance(params, str))
    assert desktop.kernel_handles() == []
    settled(desktop)


@SETTINGS
@given(timeout=timeouts)
def test_run_elevated_time_outs(e, desktop, timeout):
    desktop.reset()
    assert e.run_elevated("/bin/sh", "-c true", timeout) in (0, 259, None)
    waits = [args[1] for name, args in desktop.calls() if name == "WaitForSingleObject"]
    assert all(0 <= ms <= 0xFFFFFFFE for ms in waits)
    assert desktop.kernel_handles() == []
    settled(desktop)


@SETTINGS
@given(path=path_like)
def test_show_properties(e, desktop, path):
    desktop.reset()
    assert e.show_properties(path) in (True, False)
    settled(desktop)


@SETTINGS
@given(path=path_like)
def test_shortcut_target(e, desktop, path):
    desktop.reset()
    assert type(e.shortcut_target(path)) is str  # a path refused by the path functions gives ""
    assert all(o["refs"] == 0 for o in desktop.com_objects())
    settled(desktop)
