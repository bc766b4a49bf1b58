# COM start-up: once per thread and instance, apartment-threaded, quiet when it fails.
import ctypes
import threading

import pytest

S_OK, S_FALSE, RPC_E_CHANGED_MODE = 0, 1, -2147417850


def starts(desktop):
    return [args for name, args in desktop.calls() if name == "CoInitializeEx"]


def co_initialize(model):
    return ctypes.windll.ole32.CoInitializeEx(None, model)


def in_thread(fn):
    out = []
    t = threading.Thread(target=lambda: out.append(fn()))
    t.start()
    t.join()
    return out[0]


def test_once_per_thread_and_instance(smith, glyphsmith, desktop, tmp_path):
    def twice():
        smith._com_init()
        smith._com_init()
        return co_initialize(2)  # the thread now runs an apartment of its own
    assert in_thread(twice) == S_FALSE
    assert starts(desktop) == [(None, 2), (None, 2)]
    desktop.clear_calls()
    assert in_thread(twice) == S_FALSE  # another thread starts again
    assert len(starts(desktop)) == 2
    desktop.clear_calls()

    def two_instances():
        smith._com_init()
        glyphsmith.Glyphsmith(str(tmp_path))._com_init()
        return smith._tls.com
    assert in_thread(two_instances) is True
    assert starts(desktop) == [(None, 2), (None, 2)]


def test_the_flag_is_per_thread(smith):
    smith._com_init()
    assert smith._tls.com is True
    assert in_thread(lambda: getattr(smith._tls, "com", "absent")) == "absent"


def test_a_multithreaded_thread_fails_quietly_and_is_not_tried_again(smith, desktop):
    def body():
        assert co_initialize(0) == S_OK
        smith._com_init()
        smith._com_init()
        return co_initialize(0), smith._tls.com
    assert in_thread(body) == (S_FALSE, True)  # still the multithreaded apartment, and marked done
    assert starts(desktop) == [(None, 0), (None, 2), (None, 0)]
    assert getattr(smith._tls, "com", None) is None  # set on that thread only


@pytest.mark.parametrize("break_it", [
    lambda d, m, mp: d.hide_export("ole32", "CoInitializeEx"),
    lambda d, m, mp: mp.setattr(m, "ctypes", None),
    lambda d, m, mp: mp.delattr(m, "ctypes"),
], ids=["missing-export", "no-loader", "no-ctypes-name"])
def test_a_failed_start_up_is_swallowed_and_not_repeated(smith, glyphsmith, desktop, monkeypatch, break_it):
    def body():
        break_it(desktop, glyphsmith, monkeypatch)
        smith._com_init()
        monkeypatch.undo()
        smith._com_init()
        return smith._tls.com
    assert in_thread(body) is True
    assert starts(desktop) == []


def test_an_interrupt_in_the_start_up_passes(smith, glyphsmith, monkeypatch):
    class Loader:
        @property
        def windll(self):
            raise KeyboardInterrupt
    monkeypatch.setattr(glyphsmith, "ctypes", Loader())
    with pytest.raises(KeyboardInterrupt):
        smith._com_init()
    assert getattr(smith._tls, "com", None) is None


def test_the_store_is_read_through_the_instance(smith):
    smith._tls = type("Store", (), {"com": 1})()
    smith._com_init()
    assert smith._tls.com == 1  # true already: nothing done
    del smith._tls
    with pytest.raises(AttributeError):
        smith._com_init()


def test_a_flag_that_cannot_be_tested_raises(smith):
    class Bad:
        def __bool__(self):
            raise ZeroDivisionError
    smith._tls.com = Bad()
    with pytest.raises(ZeroDivisionError):
        smith._com_init()
