# pick_size: the first standard edge length that is at least the one needed, else the largest.
from fractions import Fraction

import pytest

from support import native_entries


@pytest.mark.parametrize("needed, size", [
    (0, 48), (48, 48), (49, 64), (192, 192), (200, 256), (256, 256), (1000, 256), (96.5, 128), (-5, 48),
    (True, 48), (Fraction(193, 2), 128), (float("-inf"), 48), (float("inf"), 256), (float("nan"), 256),
    (10**100, 256),
])
def test_sizes(smith, needed, size):
    result = smith.pick_size(needed)
    assert result == size and type(result) is int


def test_sizes_are_read_through_the_instance(smith):
    smith.SIZES = [10, 20]
    assert (smith.pick_size(15), smith.pick_size(25)) == (20, 20)
    smith.SIZES = ()
    with pytest.raises(IndexError):
        smith.pick_size(5)


@pytest.mark.parametrize("needed", ["64", None, b"x", [64], object()])
def test_a_value_that_cannot_be_compared_raises(smith, needed):
    with pytest.raises(TypeError) as info:
        smith.pick_size(needed)
    assert native_entries(info.value) == [("model/zeviz_model/glyphsmith",
                                           "model.zeviz_model.glyphsmith.Glyphsmith.pick_size")]


def test_comparison_is_the_interpreters(smith):
    class AtMost100:
        def __le__(self, other):
            return other >= 100
    assert smith.pick_size(AtMost100()) == 128  # 48 >= x is x <= 48, reflected
