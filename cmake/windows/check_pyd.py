"""Check the shape of Windows extension modules (.pyd), which cannot be loaded here.

Each <name>.cp311-win_amd64.pyd must be a 64-bit PE DLL that exports PyInit_<name> and
nothing else, and loads no DLL but python311.dll (which it must import), the C runtime
msvcrt.dll and KERNEL32.dll: a compiler runtime DLL, another Python or any other library
would be missing on a user's machine or be the wrong one.
"""

import argparse
import os
import re
import subprocess
import sys

SUFFIX = ".cp311-win_amd64.pyd"
PYTHON_DLL = "python311.dll"
ALLOWED_DLLS = {PYTHON_DLL, "msvcrt.dll", "kernel32.dll"}  # Windows compares these caselessly

_NAME = re.compile(r"^([A-Za-z_][A-Za-z0-9_]*)" + re.escape(SUFFIX) + "$")


def parse(text):
    """The facts the rules need, from the output of objdump -p."""
    info = {
        "format": None,
        "magic": None,
        "is_dll": False,
        "dlls": [],
        "delay_import_size": None,
        "export_addresses": 0,
        "export_names": [],
    }
    m = re.search(r"file format (\S+)", text)
    if m:
        info["format"] = m.group(1)
    m = re.search(r"^Magic\s+(\w+)", text, re.M)
    if m:
        info["magic"] = m.group(1)
    m = re.search(r"^Characteristics 0x[0-9a-fA-F]+\n((?:\t.*\n)*)", text, re.M)
    if m:
        info["is_dll"] = any(l.strip() == "DLL" for l in m.group(1).splitlines())
    info["dlls"] = re.findall(r"^\s*DLL Name: (\S+)", text, re.M)
    m = re.search(r"^Entry d [0-9a-fA-F]+ ([0-9a-fA-F]+) Delay Import Directory", text, re.M)
    if m:
        info["delay_import_size"] = int(m.group(1), 16)
    m = re.search(r"^\s*Export Address Table\s+([0-9a-fA-F]+)\s*$", text, re.M)
    if m:
        info["export_addresses"] = int(m.group(1), 16)
    m = re.search(r"^\[Ordinal/Name Pointer\] Table[^\n]*\n((?:\t\[.*\n?)*)", text, re.M)
    if m:
        info["export_names"] = re.findall(r"^\t\[\s*\d+\]\s+(\S+)", m.group(1), re.M)
    return info


def problems(path, info):
    """Every rule the file breaks, as sentences; empty when it is fine."""
    found = []
    m = _NAME.match(os.path.basename(path))
    if not m:
        found.append(f"file name is not <module>{SUFFIX}")
    if info["format"] != "pei-x86-64":
        found.append(f"not a 64-bit PE image (format {info['format']})")
    if info["magic"] != "020b":
        found.append(f"not PE32+ (optional header magic {info['magic']})")
    if not info["is_dll"]:
        found.append("not marked as a DLL")

    names = info["export_names"]
    if m:
        expected = f"PyInit_{m.group(1)}"
        if expected not in names:
            found.append(f"does not export {expected}")
        extra = [n for n in names if n != expected]
        if extra:
            found.append("exports more than its init function: " + ", ".join(extra))
    # Exports by ordinal alone have no name, so only the address count shows them.
    if info["export_addresses"] != len(names):
        found.append(f"{info['export_addresses']} exported addresses for {len(names)} names")

    dlls = [d.lower() for d in info["dlls"]]
    if PYTHON_DLL not in dlls:
        found.append(f"does not import {PYTHON_DLL}")
    other = [d for d, low in zip(info["dlls"], dlls) if low not in ALLOWED_DLLS]
    if other:
        found.append("imports DLLs other than python311.dll, msvcrt.dll, KERNEL32.dll: "
                     + ", ".join(other))
    if info["delay_import_size"]:
        found.append("has delay-loaded imports")
    return found


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--objdump", default="x86_64-w64-mingw32-objdump")
    ap.add_argument("pyds", nargs="*")
    args = ap.parse_args(argv)
    if not args.pyds:
        print("check_pyd: no .pyd to check", file=sys.stderr)
        return 1
    passed = failed = 0
    for path in args.pyds:
        run = subprocess.run([args.objdump, "-p", path], capture_output=True, text=True)
        if run.returncode != 0:
            found = [f"objdump failed: {run.stderr.strip()}"]
        else:
            found = problems(path, parse(run.stdout))
        if found:
            failed += 1
            print(f"FAIL {path}")
            for p in found:
                print(f"     {p}")
        else:
            passed += 1
            print(f"ok   {path}")
    print(f"check_pyd: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
