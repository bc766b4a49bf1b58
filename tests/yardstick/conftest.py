# yardstick on the stand-in system: the module, an instance, and COM objects made in Python whose
# interface tables record every call, for the interface-table call and release.
import ctypes

import pytest

import model.zeviz_model.yardstick as yardstick_module

RELEASE = ctypes.WINFUNCTYPE(ctypes.c_uint, ctypes.c_void_p)


class FakeObject:
    """A COM object whose table entries are Python callables: {index: (prototype, function)};
    Release (entry 2) is recorded unless `release` is False (then the entry is NULL, so that a
    release of this object fails). Each call is logged as (name or index, this, *args)."""

    def __init__(self, log, name, entries=None, release=True, size=16):
        self.name = name
        callbacks = {}
        if release:
            callbacks[2] = RELEASE(lambda this: log.append((name, "Release", this)) or 0)
        for index, (prototype, function) in (entries or {}).items():
            callbacks[index] = prototype(function)
        self._callbacks = callbacks  # kept alive as long as the object
        self.table = (ctypes.c_void_p * size)(*[
            ctypes.cast(callbacks[i], ctypes.c_void_p).value if i in callbacks else None for i in range(size)])
        self.body = ctypes.c_void_p(ctypes.addressof(self.table))  # the first word: the table
        self.address = ctypes.addressof(self.body)

    def holder(self):
        return ctypes.c_void_p(self.address)


@pytest.fixture
def yardstick():
    return yardstick_module


@pytest.fixture
def ys():
    return yardstick_module.Yardstick()


@pytest.fixture
def fake():
    log = []

    def make(name, entries=None, release=True):
        return FakeObject(log, name, entries, release)

    make.log = log
    return make
