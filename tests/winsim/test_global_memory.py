# kernel32's global heap: movable and fixed blocks, lock counts and the last errors that tell the
# unlock cases apart, zero-byte (discarded) blocks, sizes, frees, and failures a test injects.
import ctypes
from ctypes import wintypes

import pytest

from winapi import declare

GMEM_FIXED, GMEM_MOVEABLE, GMEM_ZEROINIT, GHND = 0, 2, 0x40, 0x42
HGLOBAL = wintypes.HGLOBAL
KERNEL32 = {
    "GlobalAlloc": (HGLOBAL, [wintypes.UINT, ctypes.c_size_t]),
    "GlobalLock": (ctypes.c_void_p, [HGLOBAL]),
    "GlobalUnlock": (wintypes.BOOL, [HGLOBAL]),
    "GlobalFree": (HGLOBAL, [HGLOBAL]),
    "GlobalSize": (ctypes.c_size_t, [HGLOBAL]),
}


@pytest.fixture
def k32():
    return declare(ctypes.WinDLL("kernel32", use_last_error=True), KERNEL32)


def result_and_error(call, *args):
    ctypes.set_last_error(0xDEAD)
    return call(*args), ctypes.get_last_error()


def test_a_movable_block_counts_its_locks(k32, desktop):
    h = k32.GlobalAlloc(GHND, 6)
    p1, p2 = k32.GlobalLock(h), k32.GlobalLock(h)
    assert p1 and p1 == p2 and p1 != h  # a movable handle is not the block's address
    assert ctypes.string_at(p1, 6) == b"\0" * 6
    assert desktop.global_blocks() == [(h, 6, 2, "caller")]
    assert result_and_error(k32.GlobalUnlock, h) == (1, 0xDEAD)  # still locked
    assert result_and_error(k32.GlobalUnlock, h) == (0, 0)       # now unlocked: last error 0
    assert result_and_error(k32.GlobalUnlock, h) == (0, 158)     # was not locked
    assert k32.GlobalSize(h) == 6
    assert k32.GlobalFree(h) is None and desktop.global_blocks() == []


def test_contents_are_zero_only_when_asked(k32):
    h = k32.GlobalAlloc(GMEM_MOVEABLE, 4)
    assert ctypes.string_at(k32.GlobalLock(h), 4) != b"\0" * 4
    k32.GlobalUnlock(h)
    k32.GlobalFree(h)


def test_a_fixed_block_is_its_own_address(k32, desktop):
    h = k32.GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 3)
    assert k32.GlobalLock(h) == h
    assert result_and_error(k32.GlobalUnlock, h) == (1, 0xDEAD)
    assert desktop.global_blocks() == [(h, 3, 0, "caller")]
    assert k32.GlobalFree(h) is None


def test_a_movable_block_of_no_bytes_is_discarded(k32, desktop):
    h = k32.GlobalAlloc(GHND, 0)
    assert h
    assert result_and_error(k32.GlobalLock, h) == (None, 157)
    assert result_and_error(k32.GlobalSize, h) == (0, 157)
    assert desktop.global_blocks() == [(h, 0, 0, "caller")]
    assert k32.GlobalFree(h) is None


@pytest.mark.parametrize("name", ["GlobalLock", "GlobalUnlock", "GlobalSize"])
def test_a_handle_of_no_block_is_refused(k32, name):
    result, error = result_and_error(getattr(k32, name), 0x1234560)
    assert not result and error == 6


def test_free_answers_the_handle_when_it_names_no_block(k32, desktop):
    assert result_and_error(k32.GlobalFree, 0x1234560) == (0x1234560, 6)
    assert k32.GlobalFree(None) is None
    assert desktop.faults() == []


def test_a_second_free_is_a_fault_and_frees_nothing(k32, desktop):
    h = k32.GlobalAlloc(GHND, 1)
    keep = k32.GlobalAlloc(GHND, 2)
    k32.GlobalFree(h)
    assert k32.GlobalFree(h) == h
    assert [f.split(": ")[1] for f in desktop.faults()] == ["freed twice"]
    assert [b[0] for b in desktop.global_blocks()] == [keep]
    desktop.clear_faults()


def test_injected_failures_hit_the_chosen_call_once(k32, desktop):
    desktop.fail_call("GlobalAlloc", 2)
    first = k32.GlobalAlloc(GHND, 1)
    assert result_and_error(k32.GlobalAlloc, GHND, 1) == (None, 8)
    third = k32.GlobalAlloc(GHND, 1)
    assert first and third
    desktop.fail_call("GlobalLock")
    assert result_and_error(k32.GlobalLock, first) == (None, 8)
    assert k32.GlobalLock(first)
    assert [b[2] for b in desktop.global_blocks()] == [1, 0]


def test_other_allocation_flags_are_not_written(k32, desktop):
    assert k32.GlobalAlloc(0x2000 | GMEM_MOVEABLE, 1) is None  # GMEM_DDESHARE
    assert desktop.unimplemented() == ["GlobalAlloc with flags other than GMEM_MOVEABLE and GMEM_ZEROINIT"]
    desktop.clear_unimplemented()


def test_a_reset_frees_every_block_and_forgets_injected_failures(k32, desktop):
    k32.GlobalAlloc(GHND, 8)
    desktop.fail_call("GlobalAlloc")
    desktop.reset()
    assert desktop.global_blocks() == []
    assert k32.GlobalAlloc(GHND, 8)
