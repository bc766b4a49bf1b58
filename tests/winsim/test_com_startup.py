# COM start-up per thread: the first CoInitializeEx starts the thread's apartment, a repeat in the
# same model counts, the other model is refused and changes nothing; threads and resets start afresh.
import ctypes
import threading

import pytest

S_OK, S_FALSE, RPC_E_CHANGED_MODE, E_INVALIDARG = 0, 1, -2147417850, -2147024809
STA, MTA, STA_NO_DDE, MTA_SPEED = 2, 0, 2 | 4, 0 | 8


def co_initialize(model, reserved=None):
    fn = ctypes.WinDLL("ole32").CoInitializeEx
    fn.restype, fn.argtypes = ctypes.c_int32, [ctypes.c_void_p, ctypes.c_uint32]
    return fn(reserved, model)


def on_new_thread(models):
    out = []
    t = threading.Thread(target=lambda: out.extend(co_initialize(m) for m in models))
    t.start()
    t.join()
    return out


@pytest.mark.parametrize("models, results", [
    ([STA], [S_OK]),
    ([STA, STA, STA], [S_OK, S_FALSE, S_FALSE]),
    ([MTA, MTA], [S_OK, S_FALSE]),
    ([MTA, STA, MTA], [S_OK, RPC_E_CHANGED_MODE, S_FALSE]),
    ([STA, MTA, STA], [S_OK, RPC_E_CHANGED_MODE, S_FALSE]),
    ([STA_NO_DDE, STA], [S_OK, S_FALSE]),
    ([MTA_SPEED, STA], [S_OK, RPC_E_CHANGED_MODE]),
])
def test_sequences_on_one_thread(desktop, models, results):
    assert on_new_thread(models) == results
    assert [args for name, args in desktop.calls()] == [(None, m) for m in models]


def test_each_thread_has_its_own_apartment(desktop):
    assert on_new_thread([MTA]) == [S_OK]
    assert on_new_thread([STA]) == [S_OK]


def test_a_reset_forgets_the_apartments(desktop):
    results = []
    started, reset_done = threading.Event(), threading.Event()

    def body():
        results.append(co_initialize(STA))
        started.set()
        reset_done.wait(5)
        results.append(co_initialize(MTA))
    t = threading.Thread(target=body)
    t.start()
    started.wait(5)
    desktop.reset()
    reset_done.set()
    t.join()
    assert results == [S_OK, S_OK]


def test_the_reserved_argument_must_be_null(desktop):
    value = ctypes.c_int(0)
    assert on_new_thread_reserved(ctypes.addressof(value)) == E_INVALIDARG


def on_new_thread_reserved(reserved):
    out = []
    t = threading.Thread(target=lambda: out.append((co_initialize(STA, reserved), co_initialize(STA))))
    t.start()
    t.join()
    assert out[0][1] == S_OK  # the refused call started nothing
    return out[0][0]
