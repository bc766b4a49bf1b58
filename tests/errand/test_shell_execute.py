# run_elevated with real programs: exit codes, the wait asked for each kind of time-out, the
# process handle closed exactly once, refused and failed starts; and the properties sheet.
import ctypes
import os
import sys
import time

import pytest

from support import assert_no_residue

SH = "/bin/sh"


def waits(desktop):
    return [args[1] for name, args in desktop.calls() if name == "WaitForSingleObject"]


def closes(desktop):
    return [args[0] for name, args in desktop.calls() if name == "CloseHandle"]


# A Linux exit status keeps 8 bits, so on winsim a code above 255 reads as its low 8 bits (300
# gives 44); Windows hands back the whole 32-bit code.
@pytest.mark.parametrize("code, reads", [(0, 0), (7, 7), (255, 255), (300, 44)])
def test_the_exit_code_of_a_program_that_ends(e, desktop, code, reads):
    assert e.run_elevated(SH, f'-c "exit {code}"') == reads
    started = [args for name, args in desktop.calls() if name == "ShellExecuteExW"]
    assert started == [(112, 0x140, 0, "runas", SH, f'-c "exit {code}"', None, 0)]
    assert waits(desktop) == [120000]
    assert desktop.kernel_handles() == [] and len(closes(desktop)) == 1


@pytest.mark.parametrize("timeout, ms", [
    (0.5, 500), (2, 2000), (True, 1000), (0.0004, 0), (0, 0),
    (-1, 0), (-0.0001, 0), (-2**40, 0),                       # no wait, never a wrapped one
    (4294967.2949, 0xFFFFFFFE), (4294967.295, 0xFFFFFFFE), (2**40, 0xFFFFFFFE), (1e300, 0xFFFFFFFE),
])
def test_the_wait_asked_for(e, desktop, timeout, ms):
    assert e.run_elevated(SH, "-c true", timeout) is not None
    assert waits(desktop) == [ms] and desktop.kernel_handles() == []


def test_a_program_still_running_after_the_wait_gives_259_and_runs_on(e, desktop, tmp_path):
    mark = tmp_path / "done"
    started = time.monotonic()
    assert e.run_elevated(SH, f'-c "sleep 0.8; touch {mark}"', 0.5) == 259
    assert 0.45 <= time.monotonic() - started < 0.8
    assert desktop.kernel_handles() == [] and not mark.exists()
    for _ in range(300):
        if mark.exists():
            break
        time.sleep(0.01)
    assert mark.exists()  # never stopped


def test_no_wait_gives_259_at_once(e, desktop):
    started = time.monotonic()
    assert e.run_elevated(SH, '-c "sleep 0.3"', 0.0004) == 259
    assert time.monotonic() - started < 0.25


@pytest.mark.parametrize("timeout", [None, "5", b"5", float("nan"), float("inf"), [1], object()],
                         ids=["None", "text", "bytes", "nan", "inf", "a list", "an object"])
def test_a_time_out_that_is_no_number_closes_the_handle_and_gives_none(e, desktop, timeout):
    assert e.run_elevated(SH, "-c true", timeout) is None
    assert waits(desktop) == [] and len(closes(desktop)) == 1 and desktop.kernel_handles() == []


def test_a_program_that_does_not_exist_and_a_refused_start_give_none(e, desktop, tmp_path):
    assert e.run_elevated(str(tmp_path / "missing"), None) is None
    desktop.refuse_elevation()
    mark = tmp_path / "ran"
    assert e.run_elevated(SH, f'-c "touch {mark}"') is None
    time.sleep(0.05)
    assert not mark.exists() and desktop.kernel_handles() == [] and closes(desktop) == []


@pytest.mark.parametrize("exe, params", [(5, None), (SH, b"-c true"), (None, 3)])
def test_exe_and_params_must_be_texts(e, desktop, exe, params):
    with pytest.raises(TypeError):
        e.run_elevated(exe, params)
    assert desktop.calls() == []


class Shell:
    def __init__(self, execute):
        def ShellExecuteExW(arg):
            return execute(arg)
        self.ShellExecuteExW = ShellExecuteExW


def test_the_record_is_made_for_the_call_and_leaves_nothing_in_the_pointer_cache(e):
    seen = []

    def look(arg):
        sei = arg._obj
        record = type(sei)
        seen.append(record)
        assert ctypes.sizeof(record) == sei.cbSize == 112 and record.hProcess.offset == 104
        assert record.__qualname__ == "Errand.run_elevated.<locals>.SHELLEXECUTEINFOW"
        assert [name for name, _ in record._fields_] == [
            "cbSize", "fMask", "hwnd", "lpVerb", "lpFile", "lpParameters", "lpDirectory", "nShow", "hInstApp",
            "lpIDList", "lpClass", "hkeyClass", "dwHotKey", "hIconOrMonitor", "hProcess"]
        assert (sei.fMask, sei.hwnd, sei.lpVerb, sei.lpFile, sei.lpParameters, sei.lpDirectory, sei.nShow) == (
            0x140, None, "runas", "prog.exe", None, None, 0)
        return 0
    e.s32 = Shell(look)
    assert e.run_elevated("prog.exe", None) is None
    assert e.run_elevated("prog.exe", None) is None
    assert seen[0] is not seen[1] and not set(seen) & set(ctypes._pointer_type_cache)


@pytest.mark.parametrize("error, passes", [(OSError, False), (KeyboardInterrupt, True)])
def test_an_error_after_the_start_closes_the_handle(e, desktop, monkeypatch, error, passes):
    def fail(*args):
        raise error("no wait")
    real = ctypes.WinDLL("kernel32")
    e.k32 = type("K", (), {"__getattr__": lambda self, name: getattr(real, name),
                          "WaitForSingleObject": staticmethod(fail)})()
    if passes:
        with pytest.raises(error):
            e.run_elevated(SH, "-c true")
    else:
        assert e.run_elevated(SH, "-c true") is None
    assert desktop.kernel_handles() == [] and len(closes(desktop)) == 1


def test_repeated_refused_runs_leave_no_residue(e, desktop):
    desktop.refuse_elevation()
    assert_no_residue(lambda: e.run_elevated(SH, None), 10000, before_measuring=desktop.clear_calls)


def test_properties_of_a_path_in_its_absolute_form(e, desktop, tmp_path, monkeypatch):
    (tmp_path / "a b.txt").write_text("x")
    monkeypatch.chdir(tmp_path)
    assert e.show_properties("a b.txt") is True
    assert e.show_properties(path=str(tmp_path / "missing")) is False
    assert [args for name, args in desktop.calls() if name == "SHObjectProperties"] == [
        (0, 2, str(tmp_path / "a b.txt"), None), (0, 2, str(tmp_path / "missing"), None)]


@pytest.mark.parametrize("path", [None, 5, "\udc80\ud800"])
def test_properties_of_no_path_is_false(e, desktop, path):
    assert e.show_properties(path) is False
