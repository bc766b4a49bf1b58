"""Instructions per call of the fence's hot methods, counted by valgrind's callgrind.

Timings on a shared machine move by several hundredths between runs; instruction counts do not.
Each case runs in a child interpreter under callgrind twice, with two loop lengths, and the
difference of the two totals divided by the difference of the lengths is the cost of one pass of
the loop. An empty loop's pass is taken off every case, so a figure is one call.

The cases are the ones frame_call.py and hook_event.py time: is_window on a false and on a live
handle against a builtin method call and the bare declared call, and the mouse hook procedure
for a plain move and a wheel turn over a fence (called directly, as the ctypes callback calls it),
against the same Python compiled by Cython and run by the interpreter. For the hook, the share
left when ctypes' calls into the system (winsim's work, the same on every side) are taken off is
shown too: the procedure's own work with the interpreter's and ctypes' argument handling. The
targets are informative; the script exits 0 either way.
"""

import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SHORT, LONG = 2000, 12000  # loop lengths of the two runs
CALLPROC = re.compile(r"^\s*([\d,]+) .*callproc\.c:_ctypes_callproc \[")
WM_MOUSEMOVE, WM_MOUSEWHEEL = 0x200, 0x20A


def child(case, n):
    """Sets up one case and runs its loop n times (in the interpreter callgrind watches)."""
    import ctypes

    import winsim

    winsim.install()
    sys.path.insert(0, HERE)
    from common.peers import cython_peer, fence_with_a_child, plain_peer
    from model.zeviz_model import paddock

    desktop = winsim.desktop()
    fence, fence_window = fence_with_a_child(desktop, paddock)
    sides = {"module": fence, "plain": plain_peer()(fence), "cython": cython_peer()(fence)}
    for side in sides.values():
        side._wheel_cb = lambda fid, amount: None
    ms = fence.MSLLHOOKSTRUCT()
    ms.pt.x, ms.pt.y = 20, 20  # over the fence's child: one GetAncestor up to the fence
    ms.mouseData = 120 << 16
    address = ctypes.addressof(ms)
    small = {1: 1}

    side, what = case.split(":")
    o = sides.get(side)
    if what == "empty":
        for _ in range(n):
            pass
    elif side == "floor" and what == "false":
        o = small
        for _ in range(n):
            o.get(0)
    elif side == "floor" and what == "live":
        o = fence
        for _ in range(n):
            o.user32.IsWindow(fence_window)
    elif what == "false":
        for _ in range(n):
            o.is_window(0)
    elif what == "live":
        for _ in range(n):
            o.is_window(fence_window)
    else:
        message = {"move": WM_MOUSEMOVE, "wheel": WM_MOUSEWHEEL}[what]
        f = o._ll_mouse
        for _ in range(n):
            f(0, message, address)
        if what == "wheel" and f(0, message, address) != 1:
            raise SystemExit(f"{side}'s hook did not swallow the wheel turn over the fence")
    desktop.clear_calls()


def counted(case, n, workdir):
    """(total instructions, instructions inside ctypes' system calls) of one child run."""
    out = os.path.join(workdir, f"{case.replace(':', '-')}-{n}.out")
    run = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                          sys.executable, os.path.abspath(__file__), "--child", case, str(n)],
                         capture_output=True, text=True, env={**os.environ, "PYTHONHASHSEED": "0"})
    total = re.search(r"Collected : (\d+)", run.stderr)
    if run.returncode != 0 or not total:
        raise SystemExit(f"callgrind run of {case} failed:\n{run.stderr[-2000:]}")
    annotated = subprocess.run(["callgrind_annotate", "--inclusive=yes", out], capture_output=True,
                               text=True).stdout
    inside = next((int(m.group(1).replace(",", "")) for line in annotated.splitlines()
                   if (m := CALLPROC.match(line))), 0)
    return int(total.group(1)), inside


def per_call(cases):
    """{case: (instructions per pass, of them inside ctypes' system calls)}."""
    with tempfile.TemporaryDirectory() as workdir, \
            concurrent.futures.ThreadPoolExecutor(max_workers=min(6, os.cpu_count() or 1)) as pool:
        runs = {(case, n): pool.submit(counted, case, n, workdir) for case in cases for n in (SHORT, LONG)}
        result = {}
        for case in cases:
            (short_total, short_inside), (long_total, long_inside) = (runs[case, n].result()
                                                                      for n in (SHORT, LONG))
            result[case] = ((long_total - short_total) / (LONG - SHORT),
                            (long_inside - short_inside) / (LONG - SHORT))
        return result


def main():
    if not shutil.which("valgrind"):
        print("instructions: valgrind is not installed (`make bench` installs it); skipped")
        return 0
    sides = ("module", "cython", "plain")
    cases = ["floor:empty", "floor:false", "floor:live"] + [
        f"{side}:{what}" for what in ("false", "live", "move", "wheel") for side in sides]
    counts = per_call(cases)
    loop = counts["floor:empty"][0]
    calls = {case: total - loop for case, (total, _) in counts.items()}
    own = {case: calls[case] - inside for case, (_, inside) in counts.items()}

    print(f"instructions per call (callgrind, loops of {LONG} less loops of {SHORT}, "
          f"an empty pass of {loop:.0f} taken off)")
    header = (f"{'case':<34}{'reference':<30}{'ref':>7}{'module':>8}{'Cython':>8}{'plain':>8}"
              "  module/ref  target")
    print(header)
    print("-" * len(header))
    rows = [("is_window(0)", "small.get(0)", calls["floor:false"], calls, "false", 1.05),
            ("is_window(live)", "fence.user32.IsWindow(live)", calls["floor:live"], calls, "live", 1.05),
            ("hook, plain move", "Cython hook", calls["cython:move"], calls, "move", 0.98),
            ("hook, wheel over a fence", "Cython hook", calls["cython:wheel"], calls, "wheel", 0.90),
            ("hook, move: outside the system", "the same of the Cython hook", own["cython:move"], own,
             "move", None),
            ("hook, wheel: outside the system", "the same of the Cython hook", own["cython:wheel"], own,
             "wheel", None)]
    for label, reference, ref, table, what, target in rows:
        module = table[f"module:{what}"]
        cells = "".join(f"{table[f'{side}:{what}']:>8.0f}" for side in sides)
        verdict = "" if target is None else f"<= {target} {'met' if module / ref <= target else 'MISSED'}"
        print(f"{label:<34}{reference:<30}{ref:>7.0f}{cells}  {module / ref:>9.3f}   {verdict}")
    return 0


if __name__ == "__main__":
    if sys.argv[1:2] == ["--child"]:
        child(sys.argv[2], int(sys.argv[3]))
    else:
        sys.exit(main())
