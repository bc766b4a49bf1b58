# The frame's helpers for platform records: the identifier record's layout, and pointer types of
# records made anew per call, which must not outlive the call in ctypes' pointer-type cache.
import ctypes
import uuid

import pytest

IDENTIFIER = "B4BFCC3A-DB2C-424C-B029-7FE99A87C641"


def test_identifier_record_groups_are_unsigned_as_the_platform_defines_them(probe):
    g = probe.Probe().identifier(IDENTIFIER)
    assert [name for name, _ in g._fields_] == ["Data1", "Data2", "Data3", "Data4"]
    assert ctypes.sizeof(g) == 16
    assert (g.Data1, g.Data2, g.Data3) == (0xB4BFCC3A, 0xDB2C, 0x424C)
    # B029-7FE99A87C641: every byte above 127 must read as itself, not as a negative number
    assert list(g.Data4) == list(uuid.UUID(IDENTIFIER).bytes[8:])
    assert bytes(g) == uuid.UUID(IDENTIFIER).bytes_le


def _fresh_record():
    class Record(ctypes.Structure):
        _fields_ = [("x", ctypes.c_int)]
    return Record


@pytest.fixture
def callee():
    """A foreign function taking one record pointer, that writes 7 into the record's field and
    answers with the address it was given."""
    seen = []

    @ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_void_p)
    def fn(address):
        ctypes.c_int.from_address(address).value = 7
        seen.append(address)
        return address
    fn.seen = seen
    return fn


def test_a_call_with_a_fresh_record_type_leaves_nothing_in_the_pointer_cache(probe, callee):
    record = _fresh_record()
    before = dict(ctypes._pointer_type_cache)
    assert probe.Probe().record_call(callee, record) == callee.seen[0]
    assert record not in ctypes._pointer_type_cache
    assert ctypes._pointer_type_cache == before
    # the declared argument type is still the pointer type, with its check
    assert callee.argtypes[0]._type_ is record


def test_a_call_that_raises_still_takes_its_entry_back(probe):
    record = _fresh_record()

    class Refusing:
        def __call__(self, *args):
            raise OSError("refused")
    with pytest.raises(OSError, match="refused"):
        probe.Probe().record_call(Refusing(), record)
    assert record not in ctypes._pointer_type_cache



def test_an_entry_made_before_the_call_stays(probe, callee):
    record = _fresh_record()
    pointer = ctypes.POINTER(record)
    probe.Probe().record_call(callee, record)
    assert ctypes._pointer_type_cache[record] is pointer
    del ctypes._pointer_type_cache[record]
