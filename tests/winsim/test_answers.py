# How the control API reads the core's answers: the literal forms the core writes, what is not
# one, and reading from many threads at once (the interpreter's own literal parser can fail
# there: its AST builder keeps one recursion count for the whole interpreter).
import ast
import ctypes
import sys
import threading

import pytest

from winsim import _native

PARSED = [
    ("0", 0),
    ("-2147483648", -2147483648),
    ("18446744073709551615", 18446744073709551615),
    ("None", None),
    ("[True, False]", [True, False]),
    ("''", ""),
    (r"'it\'s a \\ back\\slash'", "it's a \\ back\\slash"),
    (r"'\xe9\u4e2d\U0001f600\ud83d'", "\xe9\u4e2d\U0001f600\ud83d"),
    (r"'\x5cx41'", "\\x41"),
    (r"b''", b""),
    (r"b'\x00\xff\x27A'", b"\x00\xff'A"),
    ("()", ()),
    ("(5)", 5),
    ("(5, )", (5,)),
    ("[]", []),
    ("{}", {}),
    ("  [ 1 ,2,3, ]  ", [1, 2, 3]),
    ("[('SetWindowPos', (65554, 0, -32000, -32000, 160, 28, 20, )), ('FindWindowW', (None, 'T\\xefte', ))]",
     [("SetWindowPos", (65554, 0, -32000, -32000, 160, 28, 20)), ("FindWindowW", (None, "T\xefte"))]),
    ("{'id': 3, 'kind': 'view', 'destroyed': False, 'interfaces': {'IUnknown': 140, }, 'rect': (0, 0, 5, 5)}",
     {"id": 3, "kind": "view", "destroyed": False, "interfaces": {"IUnknown": 140}, "rect": (0, 0, 5, 5)}),
    ("[[[[[]]]]]", [[[[[]]]]]),
]


@pytest.mark.parametrize("text, value", PARSED)
def test_reads_the_core_literals(text, value):
    got = _native.parse_literal(text)
    assert got == value and type(got) is type(value)
    assert got == ast.literal_eval(text)


@pytest.mark.parametrize("text", [
    "", "   ", "[1, 2", "[1, 2]]", "1 2", "[1,, 2]", "(,)", "{1}", "{'a' 1}", "{'a': }", "'open",
    r"'\q'", r"'\x4'", r"'\U00110000'", "b'\xe9'", r"b'\u00e9'", "01", "- 1", "Nonesuch", "none",
    "1.5", "x", "[1]+[2]", "'a' 'b'", "\"double\"", "'line\nbreak'",
])
def test_refuses_anything_else(text):
    with pytest.raises(ValueError):
        _native.parse_literal(text)


def test_unhashable_key_is_refused():
    with pytest.raises(TypeError):
        _native.parse_literal("{[1]: 2}")


@pytest.fixture
def answers(desktop):
    """The texts of several of the core's answers, about a desktop with text beyond ASCII in
    it: windows, the call log, a global block's bytes, timers."""
    user32 = ctypes.WinDLL("user32")
    user32.FindWindowW.argtypes = [ctypes.c_wchar_p, ctypes.c_wchar_p]
    parent = desktop.create_window("Cls\u00e9", "t\u00eftle 'quoted' \\ \U0001f600", rect=(1, 2, 300, 400),
                                   visible=True)
    desktop.create_window("Child", "\u4e2d\u6587", parent=parent, rect=(5, 6, 50, 60), style=0x40000000)
    for title in ("\u0391\u03b2", None, "plain", "\U0001f600"):
        user32.FindWindowW(None, title)
    block = desktop.put_clipboard(13, bytes(range(256)))
    user32.SetTimer(None, 0, 100, None)
    core = desktop._core
    texts = [_native.read_text(core.winsim_calls), _native.read_text(core.winsim_describe_window, parent),
             _native.read_text(core.winsim_z_order, 0), _native.read_text(core.winsim_global_data, block),
             _native.read_text(core.winsim_global_blocks), _native.read_text(core.winsim_clipboard),
             _native.read_text(core.winsim_timers, threading.get_native_id())]
    yield texts
    desktop.clear_calls()


def test_reads_what_the_core_writes(answers):
    for text in answers:
        assert _native.parse_literal(text) == ast.literal_eval(text)


class _Finalized:
    def __init__(self):
        self.me = self  # a cycle: only the collector frees it, and runs __del__ as it does

    def __del__(self):
        pass


@pytest.fixture
def short_switches():
    old = sys.getswitchinterval()
    sys.setswitchinterval(1e-6)
    yield
    sys.setswitchinterval(old)


def test_many_threads_parse_at_once(answers, short_switches):
    # Garbage with finalizers, made all the while, gets the collector to run inside the parses
    # and the finalizers' Python code to hand the interpreter to another thread there: the
    # switch that breaks the interpreter's parser.
    texts = answers + [text for text, _ in PARSED]
    expected = [ast.literal_eval(t) for t in texts]  # one thread at a time: sound
    threads, rounds = 4, 60
    start = threading.Barrier(threads + 1)
    done = threading.Event()
    events, failures = [], []

    def parse(n):
        start.wait()
        try:
            for _ in range(rounds):
                for text, want in zip(texts, expected):
                    events.append(("start", n))
                    got = _native.parse_literal(text)
                    events.append(("end", n))
                    if got != want:
                        failures.append((n, text[:60], got))
        except Exception as e:  # noqa: BLE001 - any exception is the failure being tested for
            failures.append((n, repr(e)))

    def churn():
        start.wait()
        while not done.is_set():
            [_Finalized() for _ in range(100)]

    workers = [threading.Thread(target=parse, args=(n,)) for n in range(threads)]
    helper = threading.Thread(target=churn)
    for t in workers + [helper]:
        t.start()
    for t in workers:
        t.join()
    done.set()
    helper.join()
    assert failures == []
    # The parses did overlap: a parse started while another thread's was under way.
    running, overlapped = set(), 0
    for what, n in events:
        if what == "start":
            overlapped += bool(running)
            running.add(n)
        else:
            running.discard(n)
    assert overlapped > len(events) // 20
