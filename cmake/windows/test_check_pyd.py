"""Makes small DLLs with mingw-w64, each breaking one rule of check_pyd.py (and some breaking
none), and shows that the checker tells each apart."""

import contextlib
import io
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_pyd  # noqa: E402

TRIPLE = "x86_64-w64-mingw32"
CC = f"{TRIPLE}-gcc-posix"
CXX = f"{TRIPLE}-g++-posix"
OBJDUMP = f"{TRIPLE}-objdump"
DLLTOOL = f"{TRIPLE}-dlltool"
STATIC = ["-static", "-static-libgcc", "-s"]  # stripped, as the modules ship
UNSTRIPPED = ["-static", "-static-libgcc", "-g"]

IMPORT_PYTHON = '__declspec(dllimport) void *PyModuleDef_Init(void *);\n'
INIT = '__declspec(dllexport) void *PyInit_{0}(void) {{ return PyModuleDef_Init(0); }}\n'

READ_DATA = '__declspec(dllimport) extern void *PyExc_TypeError;\n'
CALL_DATA = '__declspec(dllimport) void PyExc_TypeError(void);\n'
THUNK_DATA = 'void PyExc_TypeError(void);\n'
INIT_USING = ('__declspec(dllexport) void *PyInit_{0}(void) {{ {1}; return PyModuleDef_Init(0); }}\n')
# The official export list, which the checker compares imports with.
EXPORTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "python311-exports.txt")

# name: (file name, language, source, extra link arguments, phrase the checker must report)
# "@thunks" links an import library that lists PyExc_TypeError without DATA, so that it has a
# call thunk, as a data symbol the import library generator missed would.
CASES = {
    "data read as data": ("data.cp311-win_amd64.pyd", "c",
                          IMPORT_PYTHON + READ_DATA + INIT_USING.format("data", "(void)PyExc_TypeError"),
                          STATIC, None),
    "data called as a function": ("called.cp311-win_amd64.pyd", "c",
                                  IMPORT_PYTHON + CALL_DATA + INIT_USING.format("called", "PyExc_TypeError()"),
                                  STATIC + ["@thunks"],
                                  "reaches data of python311.dll as functions: PyExc_TypeError"),
    "data with a call thunk": ("thunk.cp311-win_amd64.pyd", "c",
                               IMPORT_PYTHON + THUNK_DATA + INIT_USING.format("thunk", "PyExc_TypeError()"),
                               STATIC + ["@thunks"],
                               "reaches data of python311.dll as functions: PyExc_TypeError"),
    "debug sections": ("debug.cp311-win_amd64.pyd", "c", IMPORT_PYTHON + INIT.format("debug"),
                       UNSTRIPPED, "carries debug sections: .debug_"),
    "a name the DLL lacks": ("lacking.cp311-win_amd64.pyd", "c",
                             IMPORT_PYTHON + "__declspec(dllimport) int PyFence_Count(void);\n"
                             + INIT_USING.format("lacking", "PyFence_Count()"), STATIC,
                             "imports names python311.dll does not export: PyFence_Count"),
    "good": ("good.cp311-win_amd64.pyd", "c", IMPORT_PYTHON + INIT.format("good"), STATIC, None),
    "extra export": ("extra.cp311-win_amd64.pyd", "c",
                     IMPORT_PYTHON + INIT.format("extra")
                     + "__declspec(dllexport) int helper(void) { return 1; }\n",
                     STATIC, "exports more than its init function: helper"),
    "init of another name": ("named.cp311-win_amd64.pyd", "c",
                             IMPORT_PYTHON + INIT.format("other"), STATIC,
                             "does not export PyInit_named"),
    "export by ordinal only": ("ordinal.cp311-win_amd64.pyd", "c",
                               IMPORT_PYTHON + INIT.format("ordinal")
                               + "int hidden(void) { return 2; }\n",
                               STATIC + ["@ordinal.def"], "2 exported addresses for 1 names"),
    "compiler runtime DLL": ("runtime.cp311-win_amd64.pyd", "c++",
                             '#include <string>\nextern "C" {' + IMPORT_PYTHON + "}\n"
                             'std::string s(const char *p) { return std::string(p) + p; }\n'
                             'extern "C" ' + INIT.format("runtime"),
                             ["-shared-libgcc"], "libstdc++-6.dll"),
    "foreign DLL": ("foreign.cp311-win_amd64.pyd", "c",
                    IMPORT_PYTHON + "__declspec(dllimport) int __stdcall MessageBeep(unsigned);\n"
                    + "int beep(void) { return MessageBeep(0); }\n" + INIT.format("foreign"),
                    STATIC + ["-luser32"], "USER32.dll"),
    "no Python import": ("nopython.cp311-win_amd64.pyd", "c",
                         "__declspec(dllexport) void *PyInit_nopython(void) { return 0; }\n",
                         STATIC, "does not import python311.dll"),
    "wrong file name": ("good.pyd", "c", IMPORT_PYTHON + INIT.format("good"), STATIC,
                        "file name is not <module>.cp311-win_amd64.pyd"),
    "not a DLL": ("exe.cp311-win_amd64.pyd", "c",
                  IMPORT_PYTHON + "int main(void) { return PyModuleDef_Init(0) != 0; }\n",
                  STATIC + ["-no-shared"], "not marked as a DLL"),
}


def build(tmp, label, file_name, lang, source, extra):
    base = os.path.join(tmp, label.replace(" ", "_"))
    src = base + (".c" if lang == "c" else ".cpp")
    with open(src, "w") as f:
        f.write(source)
    out = os.path.join(os.path.dirname(base), os.path.basename(base) + "_out")
    os.makedirs(out, exist_ok=True)
    target = os.path.join(out, file_name)
    link = []
    python_lib = os.path.join(tmp, "libpython311.dll.a")
    for arg in extra:
        if arg == "@thunks":
            python_lib = os.path.join(tmp, "thunks", "libpython311.dll.a")
        elif arg == "@ordinal.def":
            # hidden is exported by ordinal, with no name
            dfile = base + ".def"
            with open(dfile, "w") as f:
                f.write("EXPORTS\n    PyInit_ordinal\n    hidden @7 NONAME\n")
            link.append(dfile)
        elif arg != "-no-shared":
            link.append(arg)
    shared = [] if "-no-shared" in extra else ["-shared"]
    compiler = CC if lang == "c" else CXX
    subprocess.run([compiler, "-O1", *shared, "-o", target, src, python_lib, *link], check=True)
    return target


def main():
    passed = failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for where, data in ((tmp, " DATA"), (os.path.join(tmp, "thunks"), "")):
            os.makedirs(where, exist_ok=True)
            deffile = os.path.join(where, "python311.def")
            with open(deffile, "w") as f:
                f.write("LIBRARY python311.dll\nEXPORTS\n    PyModuleDef_Init\n"
                        f"    PyExc_TypeError{data}\n    PyFence_Count\n")
            subprocess.run([DLLTOOL, "--input-def", deffile, "--dllname", "python311.dll",
                            "--output-lib", os.path.join(where, "libpython311.dll.a")], check=True)
        exports = check_pyd.read_exports(EXPORTS)
        for label, (file_name, lang, source, extra, phrase) in CASES.items():
            path = build(tmp, label, file_name, lang, source, extra)
            found = check_pyd.problems(path, check_pyd.inspect(OBJDUMP, path), exports)
            with contextlib.redirect_stdout(io.StringIO()):
                rc = check_pyd.main(["--objdump", OBJDUMP, "--exports", EXPORTS, path])
            if phrase is None:
                ok = not found and rc == 0
            else:
                ok = any(phrase in p for p in found) and rc == 1
            if ok:
                passed += 1
            else:
                failed += 1
                print(f"FAIL {label}: expected {phrase or 'no problem'}, got {found}")
    print(f"test_check_pyd: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
