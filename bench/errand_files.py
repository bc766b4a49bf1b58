"""What errand's file actions cost next to the same methods written in Python with ctypes.

Every case is timed through Errand and through ErrandPeer (common/errand_peer.py), the same
methods in Python over the instance's own declared libraries, run by the interpreter and compiled
by Cython (module targets at most 1.0x of each): a copy of 50 paths to the clipboard and their
paste back; a delete of 20 files to the recycle bin, also against the bare renames into a folder
that winsim's file operation amounts to (informative: the bin makes a folder per item); a
shortcut resolved from the cache, also against the bare os.stat a hit makes, and through the
link object; an elevated run of a program that ends at once, also against subprocess.run of the
same program (informative: winsim's wait polls every millisecond). Ratios are min / median of
interleaved rounds; the script exits 0 either way, and stops with an error if a side pastes
other paths, fails a delete, resolves a shortcut otherwise or gives another exit code, or calls
the system otherwise than the module.
"""
import os
import subprocess
import tempfile

import winsim

winsim.install()  # before the module imports ctypes.wintypes

from common.peers import interleaved, peers, report  # noqa: E402
from model.zeviz_model.errand import Errand  # noqa: E402

PATHS = [f"/srv/share/folder {i}/item {i}.txt" for i in range(50)]


def calls_of(work):
    winsim.desktop().clear_calls()
    answer = work()
    return answer, [call[0] for call in winsim.desktop().calls()]


def agree(what, sides, work):
    """Stops the run unless every side gives the module's answer through the same system calls."""
    answers = {name: calls_of(lambda side=side: work(side)) for name, side in sides.items()}
    for name in sides:
        if answers[name] != answers["module"]:
            raise SystemExit(f"{what}: the {name} side gave {answers[name]}, the module {answers['module']}")
    return answers["module"][0]


def clipboard(sides):
    expected = ([os.path.abspath(p) for p in PATHS], True)
    if agree("copy_files", sides, lambda side: side.copy_files(PATHS, cut=True)) is not True:
        raise SystemExit("copy_files failed")
    for name, side in sides.items():
        side.copy_files(PATHS, cut=True)
        if side.paste_files() != expected:
            raise SystemExit(f"the {name} side pasted something else")
    agree("paste_files", sides, lambda side: side.paste_files())
    times = interleaved({name: (winsim.desktop().clear_calls,
                                lambda side=side: (side.copy_files(PATHS, cut=True), side.paste_files()))
                         for name, side in sides.items()}, 300)
    return [(f"copy and paste of {len(PATHS)} paths (300 rounds)", times["module"],
             [("plain Python", times["plain"], 1.0), ("Cython", times["cython"], 1.0)])]


def recycle(sides, root):
    winsim.desktop().set_recycle_folder(os.path.join(root, "bin"))
    names = [os.path.join(root, f"f{i}") for i in range(20)]
    moved = os.path.join(root, "moved")
    os.mkdir(moved)

    def make():
        winsim.desktop().clear_calls()
        for n in names:
            open(n, "w").close()

    def delete(side):
        if not side.delete_to_recycle(names):
            raise SystemExit("delete_to_recycle failed")

    def bare():
        for i, n in enumerate(names):
            os.rename(n, os.path.join(moved, f"{i}"))
    make()
    agree("delete_to_recycle", sides, lambda side: (make(), delete(side), os.path.exists(names[0]))[2])
    cases = {name: (make, lambda side=side: delete(side)) for name, side in sides.items()}
    cases["bare"] = (make, bare)
    times = interleaved(cases, 60)
    return [(f"delete of {len(names)} files to recycle (60 rounds)", times["module"],
             [("plain Python", times["plain"], 1.0), ("Cython", times["cython"], 1.0),
              ("bare renames", times["bare"], None)])]


def shortcuts(sides, root):
    lnk = os.path.join(root, "app.lnk")
    with open(lnk, "w") as f:
        f.write("[winsim shortcut]\ntarget=/opt/app\n")

    def miss(side):
        side.__dict__.pop("_lnk_cache", None)
        return side.shortcut_target(lnk)
    if agree("a shortcut_target miss", sides, miss) != "/opt/app":
        raise SystemExit("shortcut_target gave another target")
    agree("a shortcut_target hit", sides, lambda side: side.shortcut_target(lnk))
    cases = {("hit", name): lambda side=side: side.shortcut_target(lnk) for name, side in sides.items()}
    cases.update({("miss", name): (winsim.desktop().clear_calls, lambda side=side: miss(side))
                  for name, side in sides.items()})
    cases["stat"] = lambda: os.stat(lnk)
    times = interleaved(cases, 300, 10)
    return [("shortcut_target hit (300 rounds of 10)", times["hit", "module"],
             [("plain Python", times["hit", "plain"], 1.0), ("Cython", times["hit", "cython"], 1.0),
              ("bare os.stat", times["stat"], None)]),
            ("shortcut_target miss (300 rounds)", times["miss", "module"],
             [("plain Python", times["miss", "plain"], 1.0), ("Cython", times["miss", "cython"], 1.0)])]


def elevated(sides):
    if agree("run_elevated", sides, lambda side: side.run_elevated("/bin/sh", '-c "exit 3"', 10)) != 3:
        raise SystemExit("run_elevated gave another exit code")
    cases = {name: (winsim.desktop().clear_calls, lambda side=side: side.run_elevated("/bin/sh", "-c true", 10))
             for name, side in sides.items()}
    cases["subprocess"] = lambda: subprocess.run(["/bin/sh", "-c", "true"]).returncode
    times = interleaved(cases, 40)
    return [("run_elevated, a program ending (40 rounds)", times["module"],
             [("plain Python", times["plain"], 1.0), ("Cython", times["cython"], 1.0),
              ("subprocess.run", times["subprocess"], None)])]


def main():
    winsim.desktop().reset()
    native = Errand()
    sides = {"module": native, **peers("errand_peer", "ErrandPeer", native)}
    rows = clipboard(sides)
    with tempfile.TemporaryDirectory(prefix="errand-bench-") as root:
        rows += recycle(sides, root)
        rows += shortcuts(sides, root)
    rows += elevated(sides)
    report("errand's file actions, interleaved rounds", rows)


if __name__ == "__main__":
    main()
