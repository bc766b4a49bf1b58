"""Helpers the tests share: the build under test, reading the traceback entries the modules add,
and repeating calls to find what they leave behind."""
import os
import traceback
from pathlib import Path

# The build directory whose modules and winsim the tests run: build/ unless ZEVIZ_BUILD names
# another (the debug-interpreter and sanitizer builds of `make test`).
ROOT = Path(__file__).resolve().parents[1]
BUILD = Path(os.environ.get("ZEVIZ_BUILD") or ROOT / "build").resolve()


def native_entries(error):
    """(file, name) of each traceback entry that a module added, outermost first."""
    return [(f.filename, f.name) for f in traceback.extract_tb(error.__traceback__)
            if not f.filename.endswith(".py")]


def swallowing(error_type, call):
    """`call` as a callable that ends quietly when it raises `error_type`."""
    def run():
        try:
            call()
        except error_type:
            pass
    return run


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
