"""Helpers the tests share: the build under test, reading the traceback entries the modules add,
stand-ins for a module's `os` or a library's functions, the argument-error check, a fresh
interpreter, and repeating calls to find what they leave behind."""
import glob
import ntpath
import os
import subprocess
import sys
import textwrap
import traceback
import types
from pathlib import Path

import pytest

# The build directory whose modules and winsim the tests run: build/ unless ZEVIZ_BUILD names
# another (the debug-interpreter and sanitizer builds of `make test`).
ROOT = Path(__file__).resolve().parents[1]
BUILD = Path(os.environ.get("ZEVIZ_BUILD") or ROOT / "build").resolve()
WINSIM_PYTHON = ROOT / "winsim" / "python"
# The paths a new interpreter needs to run the modules on winsim (see `run_python`).
ON_WINSIM = (BUILD / "python", WINSIM_PYTHON)
# CPython 3.12 interpreters on this machine, newest last, and the modules built for one: the
# version-mismatch tests run when both are there.
PY312 = sorted(glob.glob("/root/.pyenv/versions/3.12*/bin/python3.12"))
PY312_BUILD = BUILD / "py312" / "python"


def native_entries(error):
    """(file, name) of each traceback entry that a module added, outermost first."""
    return [(f.filename, f.name) for f in traceback.extract_tb(error.__traceback__)
            if not f.filename.endswith(".py")]


def swallowing(error_type, call):
    """`call` as a callable that passes its arguments on and ends quietly when it raises `error_type`."""
    def run(*args):
        try:
            call(*args)
        except error_type:
            pass
    return run


def replacing(real, **attributes):
    """`real` (a library, a module) as its callers see it, but with `attributes` in place of its own."""
    class Replaced:
        def __getattr__(self, name):
            return getattr(real, name)
    replaced = Replaced()
    vars(replaced).update(attributes)
    return replaced


def stub_path(*names, of=ntpath, **functions):
    """An `os.path` of only the functions `names` of `of` (ntpath: Windows path semantics) and `functions`."""
    return types.SimpleNamespace(**{name: getattr(of, name) for name in names}, **functions)


def stub_os(monkeypatch, module, path, **attributes):
    """Gives `module`, for this test, an `os` of only `path` (a module or a `stub_path`) and `attributes`."""
    monkeypatch.setattr(module, "os", types.SimpleNamespace(path=path, **attributes))


def assert_argument_error(call, message, owner=None, file=None):
    """Fails unless `call()` raises the TypeError `message` and, given `owner`, names only that method of `owner`."""
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message
    if owner is not None:
        name = f"{owner}.{message.split('(')[0]}"
        entries = native_entries(info.value)
        if file is None:
            assert [entry for _, entry in entries] == [name]
        else:
            assert entries == [(file, name)]


def run_python(code, python=sys.executable, paths=(BUILD / "python",), args=()):
    """Runs `code` (dedented) in a new interpreter with `paths` first on sys.path; returns the process."""
    prelude = "import sys\nsys.path[:0] = %r\n" % [str(p) for p in paths]
    return subprocess.run([python, *args, "-c", prelude + textwrap.dedent(code)], capture_output=True, text=True,
                          timeout=60)


def exported_functions(library):
    """The names of the functions the shared library at `library` exports, as nm lists them."""
    out = subprocess.run(["nm", "-D", "--defined-only", library], check=True, capture_output=True, text=True).stdout
    return [line.split()[-1] for line in out.splitlines() if line.split()[1] in "TW"]


def assert_no_residue(work, repetitions, before_measuring=None):
    """Runs `work` many times and fails when every one of three batches of `repetitions` calls
    left objects, memory blocks or (on a debug interpreter) references behind.

    A leak grows every batch by about the number of calls; a cache filling up or a collection
    that runs at another moment grows one batch now and then. So only growth in each of three
    batches fails. `before_measuring` runs before each measurement (to empty a call log)."""
    import gc
    import sys

    total_references = getattr(sys, "gettotalrefcount", lambda: 0)

    def footprint():
        if before_measuring:
            before_measuring()
        gc.collect()
        return len(gc.get_objects()), sys.getallocatedblocks(), total_references()

    for _ in range(repetitions // 4):
        work()
    growths = []
    for _ in range(3):
        before = footprint()
        for _ in range(repetitions):
            work()
        after = footprint()
        objects, blocks, references = (a - b for a, b in zip(after, before))
        # A reference count that falls without cause is as wrong as one that grows.
        growths.append((objects, blocks, abs(references)))
        # One leaked object per call would add `repetitions`; allow only noise.
        if max(growths[-1]) < repetitions // 20:
            return
    raise AssertionError(f"each batch of {repetitions} calls left (objects, memory blocks, "
                         f"references) behind: {growths}")
