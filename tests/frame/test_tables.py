# Slips in a module's method tables fail loudly: those the compiler can see stop the build, the
# rest stop the load or the call, and none reads memory. First lines come from the tables' source.
import shutil
import subprocess
import sysconfig
import traceback
from pathlib import Path

import pytest

from support import native_entries

ROOT = Path(__file__).resolve().parents[2]

FRAME = ROOT / "model" / "zeviz_model" / "shared"

# One table of entries, each on its own line: (entry, the message its slip gives, or None).
ENTRIES = [
    ('method<&two>("C.two", {"self", "x"}, {"y"})', None),
    ('method<&two>("C.two", {"self", "x"}, {}, {&N.defaults})', None),
    ('method<&none>("C.none", {}, {})', None),
    ('static_method<&one>("C.one", {"x"}, {})', None),
    ('inner_function<&inner>("C.f.<locals>.g", "C.f.g", {"by"}, {})', None),
    ('method<&two>("C.two", {"self"}, {})', "as many as its body's parameters"),
    ('method<&two>("C.two", {"self", "x", "y"}, {})', "as many as its body's parameters"),
    ('method<&one>("C.one", {}, {})', "as many as its body's parameters"),
    ('static_method<&none>("C.none", {"x"}, {})', "as many as its body's parameters"),
    ('inner_function<&inner>("C.f.<locals>.g", "C.f.g", {"scope", "by"}, {})',
     "as many as its body's parameters"),
    ('method<&two>("C.two", {"self", "x"}, {}, {nullptr, 20})', "line of its table entry"),
    ('method<&two>("C.two", {"self", "x"}, {}, {&N.defaults, 20})', "line of its table entry"),
]

SOURCE = """#include "frame.h"
struct Constants : zeviz::ConstantTable {
  ZEVIZ_COMPOSITE(defaults, [] { return py::object(py::make_tuple(1)); });
};
Constants N;
py::object none() { return py::none(); }
py::object one(py::handle) { return py::none(); }
py::object two(py::handle, py::handle) { return py::none(); }
py::object inner(zeviz::Scope&, py::handle) { return py::none(); }
using namespace zeviz;
std::vector<MethodSpec> table = {
"""


@pytest.fixture(scope="module")
def compiled(tmp_path_factory):
    """The compiler's messages for the table above, by line of the source."""
    compiler = shutil.which("g++") or pytest.skip("no C++ compiler")
    source = tmp_path_factory.mktemp("tables") / "tables.cpp"
    first = SOURCE.count("\n") + 1
    source.write_text(SOURCE + "".join("    %s,\n" % entry for entry, _ in ENTRIES) + "};\n")
    run = subprocess.run([compiler, "-std=c++17", "-fsyntax-only", "-I", str(FRAME),
                          "-I", sysconfig.get_paths()["include"], str(source)],
                         capture_output=True, text=True, timeout=300)
    return first, run.stderr


@pytest.mark.parametrize("index", range(len(ENTRIES)), ids=[e for e, _ in ENTRIES])
def test_the_compiler_refuses_an_entry_whose_names_or_options_do_not_fit(compiled, index):
    first, messages = compiled
    entry, message = ENTRIES[index]
    line = "tables.cpp:%d:" % (first + index)
    # GCC names the entry's line in the chain of instantiations that leads to the failed check.
    at_entry = [m for m in messages.splitlines() if line in m]
    if message is None:
        assert at_entry == []
    else:
        assert at_entry, messages
        assert message in messages


@pytest.mark.parametrize("slip, message", [
    ("long_defaults", "Slip.pair: 3 defaults for 2 parameters in the method's table entry"),
    ("defaults_not_a_tuple", "Slip.pair: the defaults of the method's table entry are not a tuple"),
])
def test_a_slip_the_compiler_cannot_see_fails_the_load(python_run, slip, message):
    code = ("sys.path.insert(0, %r)\nimport os\nos.environ['ZEVIZ_SLIP'] = %r\n"
            "try:\n    import zeviz_slip\nexcept SystemError as e:\n    print('refused:', e)\n"
            "print('zeviz_slip' in sys.modules)\n" % (str(ROOT / "build" / "tests"), slip))
    run = python_run(code)
    assert run.returncode == 0, run.stderr
    assert run.stdout.splitlines() == ["refused: " + message, "False"]


def test_without_a_slip_the_same_module_loads_and_calls():
    import zeviz_slip
    s = zeviz_slip.Slip()
    assert (s.pair(), s.pair(5), s.reach(0), s.write(0)) == (1, 5, 7, None)


@pytest.mark.parametrize("method", ["reach", "write"])
@pytest.mark.parametrize("index", [1, 24, 2 ** 40])
def test_a_shared_variable_past_the_record_is_refused(method, index):
    import zeviz_slip
    with pytest.raises(SystemError, match="shared variable %d of .*, which has 1" % index) as info:
        getattr(zeviz_slip.Slip(), method)(index)
    assert [n for _, n in native_entries(info.value)] == ["zeviz_slip.Slip." + method]


def entry_line(marker):
    """The line of tests/probe/probe.cpp's table entry that starts with `marker`."""
    lines = (ROOT / "tests" / "probe" / "probe.cpp").read_text().splitlines()
    return next(n for n, text in enumerate(lines, 1) if text.lstrip().startswith(marker))


@pytest.mark.parametrize("marker, call, entry", [
    ("method<&unguarded_raise>", lambda m: m.Probe().unguarded_raise(ValueError()),
     "zeviz_probe.Probe.unguarded_raise"),
    ("zeviz::inner_function<&step>", lambda m: m.Probe().make_counter(1)(None),
     "zeviz_probe.Probe.make_counter._step"),
])
def test_first_lines_are_the_lines_of_the_table_entries(probe, marker, call, entry):
    line = entry_line(marker)
    with pytest.raises(Exception) as info:
        call(probe)
    assert tuple(traceback.extract_tb(info.value.__traceback__)[-1])[1:3] == (line, entry)


def test_a_methods_code_starts_on_its_table_entry(probe):
    assert probe.Probe.defaults.__code__.co_firstlineno == entry_line("method<&defaults>")
