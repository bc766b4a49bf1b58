"""Make the import library for python311.dll that a module links against.

The module definition (.def) lists every Python symbol that the given objects and archives
reference but do not define, so it follows the code instead of a list kept by hand. Data
symbols are marked DATA: dlltool then gives them no call thunk, and only the __imp_ pointer
exists to reach them by.
"""

import argparse
import os
import re
import subprocess
import sys

IMP = "__imp_"
# Everything python311.dll exports for extensions is named Py..., _Py..., or PyExc_...
PYTHON_NAME = re.compile(r"^_?Py")

_COMMENT = re.compile(r"/\*.*?\*/|//[^\n]*", re.S)
_DATA_DECL = re.compile(r"\bPyAPI_DATA\s*\([^()]*\)([^;]*);")
_PLAIN_DECLARATOR = re.compile(r"^[\s*]*(\w+)\s*(\[[^\]]*\])?\s*$")
_POINTER_DECLARATOR = re.compile(r"^[\s*]*\(\s*\*\s*(\w+)\s*\)")


def header_data_symbols(header_dir):
    """Names the headers declare with PyAPI_DATA as objects.

    A few headers use PyAPI_DATA on function declarations; a declarator followed by a
    parameter list is a function and is left out.
    """
    names = set()
    for root, _dirs, files in os.walk(header_dir, followlinks=True):
        for name in files:
            if not name.endswith(".h"):
                continue
            with open(os.path.join(root, name), encoding="utf-8", errors="replace") as f:
                text = _COMMENT.sub(" ", f.read())
            text = "\n".join(l for l in text.splitlines() if not l.lstrip().startswith("#"))
            for m in _DATA_DECL.finditer(text):
                declarator = m.group(1)
                d = _PLAIN_DECLARATOR.match(declarator) or _POINTER_DECLARATOR.match(declarator)
                if d:
                    names.add(d.group(1))
    return names


def symbols(nm, path):
    """(undefined, defined) symbol names of an object file or of all members of an archive."""
    out = subprocess.run([nm, "-P", path], check=True, capture_output=True, text=True).stdout
    undefined, defined = set(), set()
    for line in out.splitlines():
        fields = line.split()
        # "name type [value size]"; archive member headers end with ':' and have one field
        if len(fields) < 2 or line.endswith(":"):
            continue
        name, kind = fields[0], fields[1]
        if kind == "U":
            undefined.add(name)
        elif kind not in ("w", "v"):
            defined.add(name)
    return undefined, defined


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--nm", required=True)
    ap.add_argument("--dlltool", required=True)
    ap.add_argument("--headers", required=True, help="CPython include directory")
    ap.add_argument("--dll", required=True, help="name of the DLL, e.g. python311.dll")
    ap.add_argument("--def", dest="def_path", required=True)
    ap.add_argument("--implib", required=True)
    ap.add_argument("inputs", nargs="+", help="object files and static libraries")
    args = ap.parse_args(argv)

    undefined, defined = set(), set()
    for path in args.inputs:
        u, d = symbols(args.nm, path)
        undefined |= u
        defined |= d
    undefined -= defined

    data = header_data_symbols(args.headers)
    if not data:
        sys.exit(f"no PyAPI_DATA declarations found under {args.headers}")

    imported, direct = set(), set()
    for sym in undefined:
        if sym.startswith(IMP):
            name = sym[len(IMP):]
            if PYTHON_NAME.match(name) and name not in defined:
                imported.add(name)
        elif PYTHON_NAME.match(sym):
            direct.add(sym)

    # Data reached without __imp_ would need the linker's auto-import; that only happens when
    # the declaration lacked __declspec(dllimport), i.e. a wrong pyconfig.h.
    bad = sorted(direct & data)
    if bad:
        sys.exit("Python data referenced without __declspec(dllimport): " + ", ".join(bad))

    lines = [f"LIBRARY {args.dll}", "EXPORTS"]
    for name in sorted(imported | direct):
        lines.append(f"    {name} DATA" if name in data else f"    {name}")
    text = "\n".join(lines) + "\n"

    os.makedirs(os.path.dirname(os.path.abspath(args.def_path)), exist_ok=True)
    with open(args.def_path, "w", encoding="ascii") as f:
        f.write(text)
    if os.path.exists(args.implib):
        os.remove(args.implib)
    subprocess.run([args.dlltool, "--input-def", args.def_path, "--dllname", args.dll,
                    "--output-lib", args.implib], check=True)


if __name__ == "__main__":
    main(sys.argv[1:])
