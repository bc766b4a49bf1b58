"""Shared hypothesis strategies for the property-based bad-input tests: values an application
might hand a method by mistake, of every kind the interpreter has."""
import math

from hypothesis import HealthCheck, settings
from hypothesis import strategies as st

# Each example runs against the one stand-in desktop, which the test resets itself.
SETTINGS = settings(max_examples=80, deadline=None,
                    suppress_health_check=[HealthCheck.function_scoped_fixture, HealthCheck.too_slow])


class BadPath(Exception):
    """What a path-like object whose __fspath__ fails raises."""


class RaisingPath:
    def __fspath__(self):
        raise BadPath("no path")

    def __repr__(self):
        return "RaisingPath()"


class RaisingTruth:
    """An object whose truth test fails."""

    def __bool__(self):
        raise BadPath("no truth")

    def __repr__(self):
        return "RaisingTruth()"


# Texts with characters of every plane, lone surrogates included.
texts = st.text(st.characters(blacklist_categories=()), max_size=40)
lone_surrogates = st.sampled_from(["\ud800", "a\udc80b", "\udfff\ud800"])
path_texts = st.one_of(texts, lone_surrogates, st.sampled_from(["", ".", "..", "C:\\", "/", "a/../b", " "]))
path_like = st.one_of(path_texts, st.binary(max_size=20), st.none(), st.integers(), st.floats(allow_nan=True),
                      st.just(RaisingPath()), st.just(RaisingTruth()), st.lists(st.integers(), max_size=2))
# A list of paths of mixed types, or something that is not a list of paths at all.
path_lists = st.one_of(st.lists(path_like, max_size=6), st.tuples(path_like), path_like,
                       st.dictionaries(path_texts, st.integers(), max_size=3))
truth_values = st.one_of(st.none(), st.booleans(), st.integers(), texts, st.just(RaisingTruth()),
                         st.lists(st.none(), max_size=2))
# A number of seconds of every kind: negative, not a number, infinite, huge, text.
timeouts = st.one_of(st.integers(min_value=-2**70, max_value=2**70), st.floats(allow_nan=True, allow_infinity=True),
                     st.just(math.nan), st.just(-0.0), texts, st.none(), st.binary(max_size=4))

# A screen coordinate of every kind: huge, negative, fractional, infinite, not a number, or no number.
numbers = st.one_of(st.integers(min_value=-2**70, max_value=2**70), st.floats(allow_nan=True, allow_infinity=True),
                    st.booleans(), st.none(), texts)
# A monitor list as an application might hand one back: entries with keys missing, values of the
# wrong type or huge, or something that is not a list of entries at all.
monitor_entries = st.one_of(
    st.fixed_dictionaries({key: st.integers(min_value=-2**40, max_value=2**40) for key in ("x", "y", "w", "h")}),
    st.dictionaries(st.sampled_from(["x", "y", "w", "h", "dpi", "primary"]), numbers, max_size=6),
    st.none(), texts)
monitor_lists = st.one_of(st.lists(monitor_entries, max_size=4), st.tuples(monitor_entries), st.none(),
                          st.integers(), texts, st.dictionaries(texts, st.integers(), max_size=2))

class RaisingIndex:
    """An object whose conversion to an integer index fails."""

    def __index__(self):
        raise BadPath("no index")

    def __repr__(self):
        return "RaisingIndex()"


# Arguments of every kind, for a parameter that is given a value of the wrong kind by mistake.
anything = st.one_of(st.none(), st.booleans(), st.integers(min_value=-2**80, max_value=2**80),
                     st.floats(allow_nan=True, allow_infinity=True), texts, lone_surrogates, st.binary(max_size=8),
                     st.just(RaisingPath()), st.just(RaisingTruth()), st.just(RaisingIndex()),
                     st.lists(st.integers(), max_size=2), st.tuples(st.integers()))
