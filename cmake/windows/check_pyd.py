"""Check the shape of Windows extension modules (.pyd), which cannot be loaded here.

Each <name>.cp311-win_amd64.pyd must be a 64-bit PE DLL that exports PyInit_<name> and
nothing else, and loads no DLL but python311.dll (which it must import), the C runtime
msvcrt.dll and KERNEL32.dll: a compiler runtime DLL, another Python or any other library
would be missing on a user's machine or be the wrong one.

A shipped file carries no debug sections (they would be most of it).

Given the official python311.dll's export list (--exports), every name the file imports from
it must be there, and no data symbol may be reached by a call or jump through its import
slot (as the call thunk of a data symbol listed without DATA is): Windows would refuse to
load the first, and the second would run data as code.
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
        "image_base": 0,
        "imports": {},  # DLL name as written -> [(import slot address, name), ...]
    }
    m = re.search(r"^ImageBase\s+([0-9a-fA-F]+)", text, re.M)
    if m:
        info["image_base"] = int(m.group(1), 16)
    m = re.search(r"^The Import Tables.*?\n(.*?)(?=^\S|\Z)", text, re.M | re.S)
    if m:
        first_thunk, dll = None, None
        for line in m.group(1).splitlines():
            # a descriptor: vma, lookup table, time stamp, forwarder chain, name, first thunk
            d = re.match(r"^ ([0-9a-fA-F]+)\t([0-9a-fA-F]+)(?: [0-9a-fA-F]+){3} ([0-9a-fA-F]+)$", line)
            if d:
                first_thunk, dll = int(d.group(3), 16), None
                continue
            d = re.match(r"^\tDLL Name: (\S+)", line)
            if d:
                dll = d.group(1)
                info["imports"][dll] = []
                continue
            d = re.match(r"^\t[0-9a-fA-F]+\s+\d+\s+(\S+)", line)
            if d and dll is not None and first_thunk is not None:
                slots = info["imports"][dll]
                slots.append((info["image_base"] + first_thunk + 8 * len(slots), d.group(1)))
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


def indirect_targets(disassembly):
    """Addresses that `call *` or `jmp *` instructions reach through (objdump -d output)."""
    return {int(m.group(1), 16) for m in re.finditer(
        r"\t(?:call|jmp)q?\s+\*0x[0-9a-f]+\(%rip\)\s+# (?:0x)?([0-9a-f]+)", disassembly)}


def read_exports(path):
    """(every name, data names) of an export list: one name a line, DATA after a data symbol."""
    names, data = set(), set()
    with open(path, encoding="ascii") as f:
        for line in f:
            fields = line.split("#", 1)[0].split()
            if fields:
                names.add(fields[0])
                if fields[1:] == ["DATA"]:
                    data.add(fields[0])
    return names, data


def inspect(objdump, path):
    """The facts of one file, from objdump -p and -d; an error text if objdump fails."""
    run = subprocess.run([objdump, "-p", path], capture_output=True, text=True)
    if run.returncode != 0:
        return f"objdump failed: {run.stderr.strip()}"
    info = parse(run.stdout)
    run = subprocess.run([objdump, "-d", path], capture_output=True, text=True)
    if run.returncode != 0:
        return f"objdump -d failed: {run.stderr.strip()}"
    info["called_slots"] = indirect_targets(run.stdout)
    run = subprocess.run([objdump, "-h", path], capture_output=True, text=True)
    if run.returncode != 0:
        return f"objdump -h failed: {run.stderr.strip()}"
    info["sections"] = re.findall(r"^\s*\d+\s+(\S+)\s+[0-9a-fA-F]{8}", run.stdout, re.M)
    return info


def problems(path, info, exports=None):
    """Every rule the file breaks, as sentences; empty when it is fine. `exports`: the
    (names, data names) of python311.dll, to check what the file imports from it."""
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

    debug = [name for name in info.get("sections", []) if name.startswith(".debug")]
    if debug:
        found.append("carries debug sections: " + ", ".join(debug))

    if exports is not None:
        names, data = exports
        slots = [slot for dll, entries in info["imports"].items() if dll.lower() == PYTHON_DLL
                 for slot in entries]
        missing = sorted({name for _, name in slots if name not in names})
        if missing:
            found.append(f"imports names {PYTHON_DLL} does not export: " + ", ".join(missing))
        called = info.get("called_slots", set())
        as_code = sorted({name for address, name in slots if name in data and address in called})
        if as_code:
            found.append(f"reaches data of {PYTHON_DLL} as functions: " + ", ".join(as_code))
    return found


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--objdump", default="x86_64-w64-mingw32-objdump")
    ap.add_argument("--exports", help=f"the official {PYTHON_DLL}'s export list")
    ap.add_argument("pyds", nargs="*")
    args = ap.parse_args(argv)
    exports = read_exports(args.exports) if args.exports else None
    if not args.pyds:
        print("check_pyd: no .pyd to check", file=sys.stderr)
        return 1
    passed = failed = 0
    for path in args.pyds:
        info = inspect(args.objdump, path)
        found = [info] if isinstance(info, str) else problems(path, info, exports)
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
