# The check that every third-party module the tests, demo and benchmarks import comes from a
# Debian package the Makefile installs, run on a small tree of its own.
import subprocess
import sys
from pathlib import Path

import pytest

CHECKER = Path(__file__).resolve().parents[2] / "mk" / "check_imports.py"


@pytest.fixture
def check(tmp_path):
    """Writes the files of `tree` under a fresh root and runs the check there: (exit code, report)."""
    def run(tree, packages, folders, also=()):
        for path, text in tree.items():
            (tmp_path / path).parent.mkdir(parents=True, exist_ok=True)
            (tmp_path / path).write_text(text)
        command = [sys.executable, str(CHECKER), "--root", str(tmp_path), "--packages", packages, *folders]
        for folder, extra in also:
            command += ["--also", folder, extra]
        done = subprocess.run(command, capture_output=True, text=True)
        return done.returncode, done.stderr
    return run


@pytest.mark.parametrize("source, packages, reported", [
    ("import os, json.decoder\nfrom collections import abc\n", "", None),  # the standard library
    ("import helper\nfrom tool.part import x\n", "", None),                # the project's own
    ("import zeviz_built\n", "", None),                                    # an extension it builds
    ("from PIL import Image\n", "python3-pil", None),
    ("import pluggy\n", "python3-pytest", None),                           # a listed package's dependency
    ("from hypothesis import given\n", "python3-pil python3-pytest",
     "module hypothesis comes from the Debian package python3-hypothesis"),
    ("import zeviz_nowhere_installed\n", "python3-pil",
     "module zeviz_nowhere_installed is not installed"),
    ("def f():\n    from hypothesis import strategies\n", "python3-pil",    # an import inside a function
     "module hypothesis comes from the Debian package python3-hypothesis"),
])
def test_third_party_modules_must_come_from_listed_packages(check, source, packages, reported):
    code, errors = check({"tests/helper.py": "", "tool/part.py": "", "native/CMakeLists.txt":
                          "Python3_add_library(zeviz_built MODULE WITH_SOABI built.cpp)\n",
                          "tests/test_x.py": source}, packages, ["tests"])
    if reported is None:
        assert (code, errors) == (0, "")
    else:
        assert code == 1 and errors.startswith("tests/test_x.py: " + reported)


def test_a_folder_may_use_its_own_further_packages(check):
    tree = {"tests/a.py": "import PIL\n", "bench/b.py": "import hypothesis\n"}
    assert check(tree, "python3-pil", ["tests"], also=[("bench", "python3-hypothesis")]) == (0, "")
    # The further list is that folder's alone.
    tree["tests/a.py"] = "import PIL, hypothesis\n"
    code, errors = check(tree, "python3-pil", ["tests"], also=[("bench", "python3-hypothesis")])
    assert code == 1 and errors.splitlines() == [
        "tests/a.py: module hypothesis comes from the Debian package python3-hypothesis, "
        "which the Makefile does not install"]
