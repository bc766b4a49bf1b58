"""What a call of a native FenceNative method costs next to the calls it stands beside.

Every figure is a ratio against a reference timed in the same run, so the machine's speed
cancels out; the targets are informative and the script exits 0 whether or not they are met.
"""

import os
import sys
import timeit

# Attribute lookups probe dictionaries in an order set by the string hashes, which change from
# process to process unless the seed is fixed; a fixed seed lets one run be compared with the next.
if os.environ.get("PYTHONHASHSEED") != "0":
    os.environ["PYTHONHASHSEED"] = "0"
    os.execv(sys.executable, [sys.executable, *sys.argv])

import winsim  # noqa: E402

winsim.install()  # before the module imports ctypes.wintypes

from common.peers import cython_peer, plain_peer, spread  # noqa: E402
from model.zeviz_model import paddock  # noqa: E402

# Each timed statement repeats its call this many times, so that timeit's own loop (one
# FOR_ITER and a jump per pass) is spread over the calls instead of weighing on the cheap
# reference more than on the dearer case, which would pull every ratio towards 1.
UNROLL = 10
# Every timed statement runs one short batch per round, all of them in each round (in an order
# that turns round by round), so that a change of clock speed or a noisy neighbour during the
# run falls on cases and references alike; the minimum over the rounds is the batch least
# disturbed, the median the typical one.
ROUNDS = 1000


def timer(call, names, setup="pass"):
    # The names become locals of timeit's inner function (bound in its setup), so each side
    # reaches its callee the same way; the calls are written into the statement itself, since a
    # lambda would add a Python frame to both sides and hide part of the difference.
    binds = "; ".join(f"{name} = _names[{name!r}]" for name in names)
    return timeit.Timer("\n".join([call] * UNROLL), setup=f"{binds}; {setup}",
                        globals={"_names": names})


def per_call_ns(timers):
    """{key: (timer, number)} -> {key: (least, median) time of one call over the rounds, in ns}"""
    samples = {key: [] for key in timers}
    keys = list(timers)
    for round_ in range(ROUNDS):
        shift = round_ % len(keys)
        for key in keys[shift:] + keys[:shift]:
            stmt, number = timers[key]
            samples[key].append(stmt.timeit(number) / (number * UNROLL) * 1e9)
    return {key: spread(times) for key, times in samples.items()}


def expect(what, got, wanted):
    if got is not wanted:
        raise RuntimeError(f"{what} returned {got!r}, not {wanted!r}: nothing worth timing")


def main():
    desktop = winsim.desktop()
    desktop.reset()
    live = desktop.create_window("FenceClass", "Bench", rect=(0, 0, 100, 100), visible=True)
    dead = desktop.create_window("FenceClass", "Gone", rect=(0, 0, 10, 10))
    desktop.destroy_window(dead)
    fence = paddock.FenceNative()
    # Both peers hold the very function object the native method calls.
    plain = plain_peer()(fence)
    peer = cython_peer()(fence)
    small = {1: 1, 2: 2, 3: 3}

    # The paths timed below are the ones meant: the false handle makes no system call on either
    # side, the live one makes exactly one.
    desktop.clear_calls()
    expect("fence.is_window(0)", fence.is_window(0), False)
    expect("plain.is_window(0)", plain.is_window(0), False)
    expect("peer.is_window(0)", peer.is_window(0), False)
    if desktop.calls():
        raise RuntimeError(f"is_window(0) reached the system: {desktop.calls()}")
    expect("fence.is_window(live)", fence.is_window(live), True)
    if desktop.calls() != [("IsWindow", (live,))]:
        raise RuntimeError(f"is_window(live) made other calls than one IsWindow: {desktop.calls()}")
    expect("plain.is_window(live)", plain.is_window(live), True)
    expect("small.get(0)", small.get(0), None)
    if fence.user32.IsWindow(live) != 1:
        raise RuntimeError("IsWindow(live) is not TRUE")
    # The compiled peer stands for the same method only if it answers as the module does, the
    # refused argument included.
    for hwnd in (0, None, live, dead, "not a handle"):
        expect(f"peer.is_window({hwnd!r})", peer.is_window(hwnd), fence.is_window(hwnd))
        expect(f"plain.is_window({hwnd!r})", plain.is_window(hwnd), fence.is_window(hwnd))

    names = {"fence": fence, "plain": plain, "peer": peer, "small": small, "live": live,
             "clear_calls": desktop.clear_calls}
    # winsim's IsWindow appends an entry to its call log each time. The log is emptied in each
    # batch's setup, outside the timed stretch, and a batch is 20 calls, so no side pays for a
    # long log.
    ns = per_call_ns({
        "module_false": (timer("fence.is_window(0)", names), 200),
        "cython_false": (timer("peer.is_window(0)", names), 200),
        "plain_false": (timer("plain.is_window(0)", names), 200),
        "builtin": (timer("small.get(0)", names), 200),
        "module_live": (timer("fence.is_window(live)", names, setup="clear_calls()"), 20),
        "cython_live": (timer("peer.is_window(live)", names, setup="clear_calls()"), 20),
        "plain_live": (timer("plain.is_window(live)", names, setup="clear_calls()"), 20),
        "bare_live": (timer("fence.user32.IsWindow(live)", names, setup="clear_calls()"), 20),
    })
    desktop.clear_calls()

    print(f"frame call overhead ({ROUNDS} interleaved rounds, {UNROLL} calls per statement; "
          "ratios are min / median)")
    header = (f"{'case':<16}{'floor':<30}{'floor ns':>9}{'module':>13}{'Cython':>13}"
              f"{'plain':>13}  module target")
    print(header)
    print("-" * (len(header) + 8))
    for case, floor, key, target in (
            ("is_window(0)", "small.get(0)", "false", 1.05),
            ("is_window(live)", "fence.user32.IsWindow(live)", "live", 1.05)):
        reference = ns["builtin" if key == "false" else "bare_live"]
        ratios = {side: (ns[f"{side}_{key}"][0] / reference[0], ns[f"{side}_{key}"][1] / reference[1])
                  for side in ("module", "cython", "plain")}
        cells = "".join(f"{least:>7.2f}/{median:<5.2f}" for least, median in ratios.values())
        print(f"{case:<16}{floor:<30}{reference[0]:>9.1f}{cells}  <= {target} "
              f"{'met' if ratios['module'][1] <= target else 'MISSED'}")
    for case, key in (("is_window(0)", "false"), ("is_window(live)", "live")):
        module, cython = ns[f"module_{key}"], ns[f"cython_{key}"]
        print(f"{case + ' module / Cython':<46}{module[0] / cython[0]:>7.2f}/{module[1] / cython[1]:<5.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
