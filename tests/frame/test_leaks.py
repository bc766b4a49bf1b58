# Repeating calls many thousands of times keeps the number of live objects, of allocated memory
# blocks and (on a debug interpreter) of references flat: a reference that the function type, the
# argument matching, the traceback entries or a guard fails to release, or releases twice, shows
# up as a change proportional to the repetitions.
import pytest

from support import assert_no_residue, swallowing

from model.zeviz_model.paddock import FenceNative


def workloads(probe):
    p = probe.Probe()
    return {
        "successful calls": lambda: (p.defaults(1, c=3), probe.Probe.twice(2), p.with_cleanup(None, None, [])),
        "argument errors": swallowing(TypeError, lambda: p.defaults(1, d=2)),
        "count errors": swallowing(TypeError, lambda: p.defaults()),
        "guarded errors": lambda: p.guarded_raise(ValueError("dropped")),
        "errors leaving a method": swallowing(ValueError, lambda: p.unguarded_raise(ValueError("x"))),
        "clean-up errors": swallowing(RuntimeError, lambda: p.with_cleanup(KeyError(), RuntimeError(), [])),
        "inner functions": lambda: p.make_counter(1)(2),
        "classes made in methods": p.make_record,
        "constructions": FenceNative,
    }


@pytest.mark.parametrize("name", ["successful calls", "argument errors", "count errors",
                                  "guarded errors", "errors leaving a method", "clean-up errors",
                                  "inner functions", "classes made in methods", "constructions"])
def test_repeated_calls_leave_no_residue(probe, name):
    work = workloads(probe)[name]
    assert_no_residue(work, 3000 if name == "constructions" else 20000)
