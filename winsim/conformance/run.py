"""Runs each probe twice, as a Windows program on Wine and as its Python twin on winsim, and
compares what they report, line by line.

    run.py            build, run, compare; fail on a difference known.py does not explain, on a
                      known difference that no longer occurs, or when winsim/CONFORMANCE.md is out
                      of date
    run.py --write    the same, then write winsim/CONFORMANCE.md from this run

Probes are pairs probes/<area>.c and probes/<area>.py. The Windows programs are built once into
build/conformance/ (again only when a source changed) and run in a Wine prefix made once there."""

import argparse
import importlib.util
import os
import shutil
import subprocess
import sys
import time
import traceback
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
PROBES = HERE / "probes"
BUILD = ROOT / "build" / "conformance"
PREFIX = BUILD / "wineprefix"
TABLE = ROOT / "winsim" / "CONFORMANCE.md"
CC = "x86_64-w64-mingw32-gcc-posix"
LIBS = ["-luser32", "-lgdi32", "-lshell32", "-lole32", "-luuid", "-ladvapi32", "-lshcore"]
VERDICTS = ("winsim differs", "Wine departs from the documentation")


class Failure(Exception):
    pass


def wine_env():
    # XDG_DATA_HOME: Wine's recycle bin is the XDG trash, kept here rather than in the user's home.
    env = dict(os.environ, WINEPREFIX=str(PREFIX), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
               XDG_DATA_HOME=str(BUILD / "xdg-data"))
    env.pop("DISPLAY", None)  # the prefix's null graphics driver needs no X server
    return env


def make_prefix():
    """The Wine prefix, made once: wineboot, then the null graphics driver (no X server)."""
    ready = PREFIX / ".ready"
    if ready.exists():
        return
    for attempt in (1, 2):
        shutil.rmtree(PREFIX, ignore_errors=True)
        PREFIX.mkdir(parents=True)
        started = time.monotonic()
        try:
            boot = subprocess.run(["wineboot", "-i"], env=wine_env(), capture_output=True, text=True, timeout=300)
            ok = boot.returncode == 0
            detail = boot.stderr[-2000:]
            if ok:
                reg = subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\Drivers", "/v", "Graphics",
                                      "/t", "REG_SZ", "/d", "null", "/f"], env=wine_env(), capture_output=True,
                                     text=True, timeout=120)
                ok, detail = reg.returncode == 0, reg.stderr[-2000:]
            if ok:
                subprocess.run(["wineserver", "-w"], env=wine_env(), timeout=120)
        except (OSError, subprocess.TimeoutExpired) as e:
            ok, detail = False, str(e)
        if ok:
            ready.write_text("")
            print(f"conformance: Wine prefix made in {time.monotonic() - started:.0f} s")
            return
        print(f"conformance: making the Wine prefix failed (attempt {attempt} of 2):\n{detail}", file=sys.stderr)
    raise Failure(f"could not make a Wine prefix in {PREFIX}; is wine64 installed (make setup)?")


def build_probe(source):
    exe = BUILD / (source.stem + ".exe")
    inputs = [source, HERE / "probe.h"]
    if exe.exists() and all(exe.stat().st_mtime >= p.stat().st_mtime for p in inputs):
        return exe
    BUILD.mkdir(parents=True, exist_ok=True)
    cmd = [CC, "-std=c11", "-O1", "-Wall", "-Werror", "-Wno-unused-function", "-I", str(HERE), "-o", str(exe),
           str(source)] + LIBS
    done = subprocess.run(cmd, capture_output=True, text=True)
    if done.returncode:
        raise Failure(f"building {source.name} failed:\n{done.stderr}")
    return exe


def parse(text, origin):
    results = {}
    for line in text.splitlines():
        if not line.strip():
            continue
        parts = line.split("\t")
        if len(parts) != 3:
            raise Failure(f"{origin}: not a report line: {line!r}")
        key = (parts[0], parts[1])
        if key in results:
            raise Failure(f"{origin}: {key[0]} {key[1]!r} reported twice")
        results[key] = parts[2]
    return results


def run_wine(exes):
    # One after the other: probes running at once would share Wine's desktop and see each
    # other's windows.
    out = {}
    for exe in exes:
        try:
            done = subprocess.run(["wine", str(exe)], env=wine_env(), capture_output=True, text=True, timeout=180)
        except subprocess.TimeoutExpired:
            raise Failure(f"{exe.name} did not finish on Wine within 180 s")
        if done.returncode:
            raise Failure(f"{exe.name} failed on Wine (exit {done.returncode}):\n{done.stderr[-2000:]}")
        out[exe.stem] = parse(done.stdout, f"{exe.name} on Wine")
    return out


def run_winsim(sources):
    sys.path[:0] = [str(ROOT / "winsim" / "python"), str(HERE)]
    import winsim
    winsim.install()
    import probe
    out = {}
    for source in sources:
        spec = importlib.util.spec_from_file_location(f"probes.{source.stem}", source)
        module = importlib.util.module_from_spec(spec)
        probe.lines.clear()
        try:
            spec.loader.exec_module(module)
            module.run()
        except Exception:
            raise Failure(f"{source.name} failed on winsim:\n{traceback.format_exc()}")
        probe.fresh()
        missing = winsim.desktop().unimplemented()
        if missing:
            raise Failure(f"{source.name} reached behaviour winsim has not written: {missing}")
        out[source.stem] = parse("\n".join(probe.lines), f"{source.name} on winsim")
    return out


def load_known():
    spec = importlib.util.spec_from_file_location("known", HERE / "known.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    for key, (verdict, reason) in module.KNOWN.items():
        if verdict not in VERDICTS or not reason.strip():
            raise Failure(f"known.py: {key}: the verdict must be one of {VERDICTS}, with a reason")
    return module.KNOWN


def compare(wine, sim, known):
    rows, problems = [], []
    for area in sorted(set(wine) | set(sim)):
        w, s = wine.get(area, {}), sim.get(area, {})
        keys = list(w) + [k for k in s if k not in w]
        for key in keys:
            wv, sv = w.get(key, "(not reported)"), s.get(key, "(not reported)")
            if wv == sv:
                verdict = "same"
                if key in known:
                    problems.append(f"{key[0]} {key[1]!r}: listed in known.py but now the same; remove it")
            elif key in known:
                verdict = f"{known[key][0]}: {known[key][1]}"
            else:
                verdict = "UNEXPLAINED"
                problems.append(f"{key[0]} {key[1]!r} differs:\n    Wine:   {wv}\n    winsim: {sv}")
            rows.append((area, key[0], key[1], wv, sv, verdict))
    seen = {(r[1], r[2]) for r in rows}
    for key in known:
        if key not in seen:
            problems.append(f"{key[0]} {key[1]!r}: listed in known.py but no probe reports it")
    return rows, problems


def exported_functions():
    names = {}
    for listing in sorted((ROOT / "winsim" / "native").glob("*/exports.txt")):
        for line in listing.read_text().splitlines():
            if line.strip() and not line.startswith("#"):
                names[line.split()[0]] = listing.parent.name
    return names


def cell(text):
    return text.replace("|", "\\|")


def table(rows, exports):
    covered = {r[1] for r in rows}
    counts = {}
    for r in rows:
        word = r[5].split(":")[0]
        counts[word] = counts.get(word, 0) + 1
    out = ["# winsim conformance", "",
           "Generated by `winsim/conformance/run.py --write` (`make conformance-table`): each probe run as a",
           "Windows program on Wine and as its Python twin on winsim. Where the two differ, the verdict",
           "says why (`winsim/conformance/known.py`); where Wine departs from Microsoft's documentation,",
           "winsim follows the documentation, as `winsim/DOCUMENTED.md` records it. Handles are shown by",
           "the names the probes give them.", "",
           "Summary: " + ", ".join(f"{n} {w}" for w, n in sorted(counts.items())) + ".", "",
           "| function | scenario | Wine | winsim | verdict |", "|---|---|---|---|---|"]
    for area, function, scenario, wv, sv, verdict in rows:
        out.append(f"| {function} | {cell(scenario)} | {cell(wv)} | {cell(sv) if sv != wv else '(same)'} "
                   f"| {cell(verdict)} |")
    missing = [f"{name} ({lib})" for name, lib in exports.items() if name not in covered]
    out += ["", "## Exports without a scenario yet", ""]
    out += [", ".join(missing) + "." if missing else "None."]
    return "\n".join(out) + "\n"


def rows_of(text):
    return [line for line in text.splitlines() if line.startswith("| ") and not line.startswith("| function")]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--write", action="store_true", help="write winsim/CONFORMANCE.md from this run")
    args = parser.parse_args()
    started = time.monotonic()
    try:
        sources = sorted(PROBES.glob("*.c"))
        twins = sorted(PROBES.glob("*.py"))
        if [s.stem for s in sources] != [t.stem for t in twins]:
            raise Failure("every probes/<area>.c needs its probes/<area>.py, and the reverse")
        exes = [build_probe(s) for s in sources]
        make_prefix()
        wine = run_wine(exes)
        sim = run_winsim(twins)
        rows, problems = compare(wine, sim, load_known())
        text = table(rows, exported_functions())
        if args.write:
            TABLE.write_text(text)
        elif not TABLE.exists() or rows_of(TABLE.read_text()) != rows_of(text):
            problems.append(f"{TABLE.relative_to(ROOT)} does not match this run: run `make conformance-table`"
                            " and commit it")
    except Failure as e:
        print(f"conformance: {e}", file=sys.stderr)
        return 2
    same = sum(1 for r in rows if r[5] == "same")
    print(f"conformance: {len(rows)} lines from {len(sources)} probes, {same} the same, "
          f"{len(rows) - same - sum(1 for p in problems if 'differs:' in p)} explained, "
          f"{time.monotonic() - started:.0f} s")
    if problems:
        print("conformance: FAILED\n  " + "\n  ".join(problems), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
