# What method bodies do with the objects they are given, compared with the Python they stand for:
# calls of methods and callables, `in`, and `for ... in range(...)`.
import textwrap
import types

import pytest

from support import BUILD


class Receiver:
    def __init__(self):
        self.calls = []

    def visit(self, a, b):
        self.calls.append((self, a, b))
        return "by the class"


class WithCallableAttribute:
    def __init__(self):
        self.visit = lambda a, b: ("own", a, b)


class WithGetattr:
    def __getattr__(self, name):
        return lambda a, b: (name, a, b)


class Raising:
    def __contains__(self, item):
        raise LookupError(item)

    def __bool__(self):
        raise LookupError("truth")


def test_a_method_call_finds_what_the_interpreter_finds(probe):
    p = probe.Probe()
    receiver = Receiver()
    assert p.call_visit(receiver, 1, 2) == "by the class"
    assert receiver.calls == [(receiver, 1, 2)]
    assert p.call_visit(WithCallableAttribute(), 1, 2) == ("own", 1, 2)
    assert p.call_visit(WithGetattr(), 1, 2) == ("visit", 1, 2)
    with pytest.raises(AttributeError) as info:
        p.call_visit(object(), 1, 2)
    assert str(info.value) == "'object' object has no attribute 'visit'"


def test_a_call_of_a_module_function_finds_what_the_interpreter_finds(probe):
    p = probe.Probe()
    plain = types.ModuleType("plain")
    plain.visit = lambda a, b: ("namespace", a, b)
    assert p.call_visit(plain, 1, 2) == ("namespace", 1, 2)

    hooked = types.ModuleType("hooked")
    hooked.__getattr__ = lambda name: (lambda a, b: ("module __getattr__", name, a, b))
    assert p.call_visit(hooked, 1, 2) == ("module __getattr__", "visit", 1, 2)

    class Kind(types.ModuleType):
        def visit(self, a, b):
            return ("the module type's", a, b)

    assert p.call_visit(Kind("kind"), 1, 2) == ("the module type's", 1, 2)

    with pytest.raises(AttributeError, match="module 'plain' has no attribute 'visit'"):
        del plain.visit
        p.call_visit(plain, 1, 2)

    def gone(a, b):  # the namespace's only reference goes while it runs
        del plain.visit
        return [a, b]

    plain.visit = gone
    assert p.call_visit(plain, 3, 4) == [3, 4] and not hasattr(plain, "visit")


@pytest.mark.parametrize("fn, a, expected", [
    (len, "abc", 3),
    (Receiver().visit, 1, TypeError),  # a bound method, one argument short
    (lambda a: [a], 5, [5]),
    (type("Callable", (), {"__call__": lambda self, a: ("called", a)})(), 7, ("called", 7)),
])
def test_a_call_passes_its_arguments_as_the_interpreter_does(probe, fn, a, expected):
    p = probe.Probe()
    if expected is TypeError:
        with pytest.raises(TypeError, match="missing 1 required positional argument: 'b'"):
            p.call_with(fn, a)
    else:
        assert p.call_with(fn, a) == expected


@pytest.mark.parametrize("container, item, expected", [
    ({1: "x"}, 1, True), ({1: "x"}, 2, False), ([1, 2], 2, True), ("abc", "bc", True),
    (range(3), 5, False), (iter([1, 2, 3]), 3, True),
])
def test_membership(probe, container, item, expected):
    assert probe.Probe().holds(container, item) is expected


@pytest.mark.parametrize("container, item, error", [
    (Raising(), 1, LookupError), (5, 1, TypeError), ({}, [], TypeError),
])
def test_membership_errors_pass_on(probe, container, item, error):
    with pytest.raises(error):
        probe.Probe().holds(container, item)


@pytest.mark.parametrize("a, b", [
    (0, 0), (0, 1), (7, 7), (7, -7), (-7, -7), (2 ** 30 - 1, 2 ** 30 - 1), (2 ** 30, 2 ** 30),
    (2 ** 30, 0), (2 ** 64 + 5, 2 ** 64 + 5), (2 ** 64 + 5, 5), (-2 ** 40, 2 ** 40), (1, 1.0),
    (1, True), (0, None), ("a", "a"), (0x20A, 0x200),
])
def test_equality_is_the_interpreters(probe, a, b):
    # Built at run time so that equal ints are distinct objects, as a ctypes call returns them.
    a2 = int(str(a)) if type(a) is int else a
    assert probe.Probe().same(a2, b) is (a == b)
    assert probe.Probe().same(b, a2) is (b == a)
    assert probe.Probe().differs(a2, b) is (a != b)
    assert probe.Probe().differs(b, a2) is (b != a)


class NeverEqual:
    def __eq__(self, other):
        return False

    def __ne__(self, other):
        return False


class EqualAsText:
    def __eq__(self, other):
        return "no"  # true as a condition


@pytest.mark.parametrize("value", [float("nan"), NeverEqual(), EqualAsText(), [float("nan")]])
def test_an_object_compared_with_itself_asks_its_own_eq(probe, value):
    assert probe.Probe().same(value, value) is bool(value == value)
    assert probe.Probe().differs(value, value) is bool(value != value)


def test_errors_of_the_comparison_and_of_its_truth_pass_on(probe):
    class Refusing:
        def __eq__(self, other):
            raise LookupError("refused")

    class Untestable:
        def __bool__(self):
            raise ArithmeticError("no truth")

    class UntestableResult:
        def __eq__(self, other):
            return Untestable()

    for value, error in [(Refusing(), LookupError), (UntestableResult(), ArithmeticError)]:
        with pytest.raises(error):
            probe.Probe().same(value, value)


@pytest.mark.parametrize("stop, expected", [
    (0, []), (3, [0, 1, 2]), (-2, []), (True, [0]),
])
def test_a_counted_loop_hands_out_the_ranges_values(probe, stop, expected):
    log = probe.Probe().visit_each(stop, [])
    assert log == expected
    assert all(type(i) is int for i in log)


def test_a_counted_loop_of_a_huge_or_wrong_stop_is_the_ranges(probe):
    p = probe.Probe()
    with pytest.raises(TypeError, match="'str' object cannot be interpreted as an integer"):
        p.visit_each("3", [])

    class Stop(Exception):
        pass

    class Log(list):
        def append(self, i):
            if len(self) == 2:
                raise Stop
            super().append(i)

    with pytest.raises(Stop):  # a range past any C long still counts from 0
        p.visit_each(2 ** 70, Log())


def test_a_counted_loop_iterates_a_replaced_range(python_run):
    result = python_run(textwrap.dedent("""
        import builtins
        builtins.range = lambda stop: iter(["replaced", stop])
        import zeviz_probe
        print(zeviz_probe.Probe().visit_each(3, []))
    """), paths=(BUILD / "tests",))
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "['replaced', 3]"


@pytest.mark.parametrize("a, made, expected", [(5, [], 5), (0, ["b"], "b"), ("", ["b"], "b"), ([0], [], [0])])
def test_or_makes_its_right_side_only_when_the_left_is_false(probe, a, made, expected):
    log = []

    def make_b():
        log.append("b")
        return "b"

    assert probe.Probe().first_true(a, make_b) == expected
    assert log == made


def test_or_raises_the_truth_test_of_its_left_side(probe):
    class Untestable:
        def __bool__(self):
            raise ArithmeticError("no truth")

    with pytest.raises(ArithmeticError):
        probe.Probe().first_true(Untestable(), lambda: pytest.fail("the right side was made"))


def test_a_keyword_call_passes_the_keyword_by_name(probe):
    def fn(*args, **kwargs):
        return args, kwargs

    assert probe.Probe().call_keyed(fn, 1, "v") == ((1,), {"key": "v"})
    with pytest.raises(TypeError, match=r"\(\) got an unexpected keyword argument 'key'"):
        probe.Probe().call_keyed(lambda a: a, 1, "v")

