# The conformance runner's judgement: a difference fails unless explained, an explanation fails
# once the difference is gone, and the table says which is which.
import importlib.util
from pathlib import Path

import pytest

_RUN = Path(__file__).resolve().parents[2] / "winsim" / "conformance" / "run.py"
_spec = importlib.util.spec_from_file_location("conformance_run", _RUN)
run = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(run)

WINE = {"area": {("F", "s"): "1, error 0"}}
KNOWN = {("F", "s"): ("winsim differs", "a reason")}


@pytest.mark.parametrize("winsim_text, known, verdict, problem", [
    ("1, error 0", {}, "same", None),
    ("1, error 1400", {}, "UNEXPLAINED", "differs"),
    ("1, error 1400", KNOWN, "winsim differs: a reason", None),
    ("1, error 0", KNOWN, "same", "now the same"),          # an explanation outlived its difference
    (None, {}, "UNEXPLAINED", "differs"),                   # a line only one side reports
])
def test_compare_judges_each_line(winsim_text, known, verdict, problem):
    sim = {"area": {} if winsim_text is None else {("F", "s"): winsim_text}}
    rows, problems = run.compare(WINE, sim, known)
    assert [r[5] for r in rows] == [verdict]
    assert (problem is None) == (problems == [])
    if problem:
        assert problem in problems[0]


def test_an_explanation_for_a_line_no_probe_reports_fails():
    _, problems = run.compare(WINE, WINE, {("G", "gone"): ("winsim differs", "a reason")})
    assert problems and "no probe reports it" in problems[0]


def test_report_lines_are_parsed_once_each():
    assert run.parse("F\ts\t1\n\nG\tt\ta, b\n", "x") == {("F", "s"): "1", ("G", "t"): "a, b"}
    with pytest.raises(run.Failure, match="reported twice"):
        run.parse("F\ts\t1\nF\ts\t2\n", "x")
    with pytest.raises(run.Failure, match="not a report line"):
        run.parse("no tabs here\n", "x")


def test_the_table_shows_the_verdicts_and_escapes_cells():
    rows = [("area", "F", "s", "a|b", "a|c", "winsim differs: why")]
    text = run.table(rows, {"F": "user32", "H": "gdi32"})
    assert "| F | s | a\\|b | a\\|c | winsim differs: why |" in text
    assert "Summary: 1 winsim differs." in text
    assert "H (gdi32)." in text  # an export without a scenario is listed
    assert run.rows_of(text) == ["| F | s | a\\|b | a\\|c | winsim differs: why |"]
