# Errors in method bodies: one traceback entry per method an error leaves, guards that drop only
# ordinary errors, clean-ups that run on every way out, inner functions and classes.
import ctypes
import re
import sys
import traceback

import pytest

from support import native_entries


def test_an_error_leaving_a_method_gets_one_entry_in_the_modules_file(probe):
    with pytest.raises(ValueError) as info:
        probe.Probe().unguarded_raise(ValueError("boom"))
    assert native_entries(info.value) == [("tests/zeviz_probe", "zeviz_probe.Probe.unguarded_raise")]
    tb = info.value.__traceback__
    while tb.tb_next:
        tb = tb.tb_next
    assert tb.tb_frame.f_globals is vars(probe)
    text = "".join(traceback.format_exception(info.value))
    assert re.search(r'File "tests/zeviz_probe", line \d+, in zeviz_probe.Probe.unguarded_raise\n', text)


@pytest.mark.parametrize("error", [ValueError("x"), KeyError, OSError(2, "gone"), ArithmeticError()])
def test_a_guard_drops_ordinary_errors(probe, error):
    assert probe.Probe().guarded_raise(error) == "neutral"
    assert sys.exc_info() == (None, None, None)


@pytest.mark.parametrize("error", [KeyboardInterrupt(), SystemExit(3), GeneratorExit()])
def test_a_guard_passes_other_errors_with_the_methods_entry(probe, error):
    with pytest.raises(type(error)) as info:
        probe.Probe().guarded_raise(error)
    assert info.value is error and info.value.__context__ is None
    assert native_entries(info.value) == [("tests/zeviz_probe", "zeviz_probe.Probe.guarded_raise")]


def test_a_guard_leaves_the_exception_being_handled_alone(probe):
    try:
        raise LookupError("being handled")
    except LookupError as handled:
        assert probe.Probe().guarded_raise(ValueError("dropped")) == "neutral"
        assert sys.exc_info()[1] is handled
        with pytest.raises(KeyboardInterrupt) as info:
            probe.Probe().guarded_raise(KeyboardInterrupt())
        assert sys.exc_info()[1] is handled


# C++ exceptions of pybind11 and the allocator, by the text that makes the probe throw them, and
# the Python error each stands for.
THROWN = [("cast", RuntimeError), ("value", ValueError), ("key", KeyError), ("memory", MemoryError)]


@pytest.mark.parametrize("kind, error", THROWN)
def test_a_guard_judges_a_cpp_exception_as_the_python_error_it_stands_for(probe, kind, error):
    assert probe.Probe().guarded_raise(kind) == "neutral"
    with pytest.raises(error) as info:
        probe.Probe().unguarded_raise(kind)
    assert type(info.value) is error
    assert native_entries(info.value) == [("tests/zeviz_probe", "zeviz_probe.Probe.unguarded_raise")]


def test_a_guard_passes_on_a_fault_of_the_frame(probe):
    with pytest.raises(SystemError, match="a fault of the frame"):
        probe.Probe().guarded_raise("fault")


# (error of the steps, error of the clean-up, what the clean-up's error carries as __context__);
# a class is raised as in `raise ValueError`, a text names a C++ exception.
CONTEXTS = [
    (ValueError, RuntimeError, ValueError),
    (KeyboardInterrupt, RuntimeError, KeyboardInterrupt),
    (ValueError, "value", ValueError),
    ("key", RuntimeError, KeyError),
    ("memory", "cast", MemoryError),
    (None, RuntimeError, None),
]


def finally_reference(exc, cleanup_exc, log):
    try:
        log.append("steps")
        if exc:
            raise exc
        return "done"
    finally:
        log.append("cleanup")
        if cleanup_exc:
            raise cleanup_exc


@pytest.mark.parametrize("error, cleanup_error, context", CONTEXTS)
def test_a_cleanups_error_carries_the_held_error_as_finally_does(probe, error, cleanup_error, context):
    runs = [lambda: probe.Probe().with_cleanup(error, cleanup_error, [])]
    if not isinstance(error, str) and not isinstance(cleanup_error, str):
        runs.append(lambda: finally_reference(error, cleanup_error, []))
    for run in runs:
        with pytest.raises(Exception) as info:
            run()
        held = info.value.__context__
        assert (held is None) if context is None else (type(held) is context)
        assert held is None or held.__context__ is None
    assert sys.exc_info() == (None, None, None)


def test_the_held_error_is_the_very_object_and_the_handled_one_comes_back(probe):
    steps, cleanup = ValueError("steps"), RuntimeError("cleanup")
    try:
        raise LookupError("being handled")
    except LookupError as being_handled:
        handled = being_handled
        with pytest.raises(RuntimeError) as info:
            probe.Probe().with_cleanup(steps, cleanup, [])
        assert sys.exc_info()[1] is handled
    assert info.value is cleanup and cleanup.__context__ is steps and steps.__context__ is handled
    again = KeyError("the same")
    with pytest.raises(KeyError) as info:
        probe.Probe().with_cleanup(again, again, [])
    assert info.value is again and again.__context__ is None  # never its own context


# (error of the steps, error of the clean-up, result or error raised)
CLEANUPS = [
    (None, None, "done"),
    (KeyError("steps"), None, KeyError),
    (None, RuntimeError("cleanup"), RuntimeError),
    (KeyError("steps"), RuntimeError("cleanup"), RuntimeError),  # the clean-up's error replaces it
    (KeyboardInterrupt(), None, KeyboardInterrupt),
]


@pytest.mark.parametrize("error, cleanup_error, outcome", CLEANUPS)
def test_a_cleanup_runs_on_every_way_out(probe, error, cleanup_error, outcome):
    log = []
    if isinstance(outcome, str):
        assert probe.Probe().with_cleanup(error, cleanup_error, log) == outcome
    else:
        with pytest.raises(outcome) as info:
            probe.Probe().with_cleanup(error, cleanup_error, log)
        assert info.value is (cleanup_error or error)
        assert len(native_entries(info.value)) == 1
    assert log == ["steps", "cleanup"]


def test_inner_functions_share_the_variables_of_their_call(probe):
    p = probe.Probe()
    first, second = p.make_counter(10), p.make_counter(100)
    assert (first(1), first(2), second(5), first(0)) == (11, 13, 105, 13)
    assert type(first) is type(probe.Probe.defaults)
    assert (first.__name__, first.__qualname__) == ("_step", "Probe.make_counter.<locals>._step")
    assert first.__code__.co_varnames == ("by",) and first.__globals__ is vars(probe)
    with pytest.raises(TypeError) as info:
        first("not a number")
    assert native_entries(info.value) == [("tests/zeviz_probe", "zeviz_probe.Probe.make_counter._step")]


def test_a_class_made_inside_a_method_is_a_class_statement_of_its_own(probe):
    p = probe.Probe()
    record, again = p.make_record(), p.make_record()
    assert record is not again
    assert type(record) is type(ctypes.Structure)
    assert record.__qualname__ == "Probe.make_record.<locals>.POINT3"
    assert record.__module__ == "zeviz_probe" and record.__name__ == "POINT3"
    assert ctypes.sizeof(record) == 12 and record.z.offset == 8


def test_runaway_recursion_through_methods_raises_and_leaves_the_limit_intact(probe):
    p = probe.Probe()

    class Deeper:
        """`x + x` calls back into the method: each level is one native and one Python frame."""

        def __init__(self, levels):
            self.levels = levels

        def __add__(self, other):
            return p.twice(Deeper(self.levels - 1)) if self.levels else 0

    with pytest.raises(RecursionError):
        p.twice(Deeper(10 ** 6))
    # The counter the methods take from is balanced again: nearly the whole depth is still there.
    assert p.twice(Deeper(sys.getrecursionlimit() // 2 - 50)) == 0
