# Repeating calls many thousands of times keeps the number of live objects and of allocated
# memory blocks flat: a reference that the function type, the argument matching, the traceback
# entries or a guard fails to release shows up as growth proportional to the repetitions.
import gc
import sys

import pytest

from model.zeviz_model.paddock import FenceNative


def _swallow(error_type, call):
    def run():
        try:
            call()
        except error_type:
            pass
    return run


def workloads(probe):
    p = probe.Probe()
    return {
        "successful calls": lambda: (p.defaults(1, c=3), probe.Probe.twice(2), p.with_cleanup(None, None, [])),
        "argument errors": _swallow(TypeError, lambda: p.defaults(1, d=2)),
        "count errors": _swallow(TypeError, lambda: p.defaults()),
        "guarded errors": lambda: p.guarded_raise(ValueError("dropped")),
        "errors leaving a method": _swallow(ValueError, lambda: p.unguarded_raise(ValueError("x"))),
        "clean-up errors": _swallow(RuntimeError, lambda: p.with_cleanup(KeyError(), RuntimeError(), [])),
        "inner functions": lambda: p.make_counter(1)(2),
        "classes made in methods": p.make_record,
        "constructions": FenceNative,
    }


def _footprint():
    gc.collect()
    return len(gc.get_objects()), sys.getallocatedblocks()


@pytest.mark.parametrize("name", ["successful calls", "argument errors", "count errors",
                                  "guarded errors", "errors leaving a method", "clean-up errors",
                                  "inner functions", "classes made in methods", "constructions"])
def test_repeated_calls_leave_no_residue(probe, name):
    work = workloads(probe)[name]
    repetitions = 3000 if name == "constructions" else 20000
    for _ in range(repetitions // 4):
        work()
    # A leak grows every batch by about the number of calls; a cache filling up or a collection
    # that runs at another moment grows one batch now and then. So the test fails only when each
    # of three batches grew.
    growths = []
    for _ in range(3):
        objects_before, blocks_before = _footprint()
        for _ in range(repetitions):
            work()
        objects_after, blocks_after = _footprint()
        growths.append((objects_after - objects_before, blocks_after - blocks_before))
        # One leaked object per call would add `repetitions`; allow only noise.
        if max(growths[-1]) < repetitions // 20:
            return
    pytest.fail(f"each batch of {repetitions} calls left (objects, memory blocks) behind: {growths}")
