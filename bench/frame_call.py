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

from model.zeviz_model import paddock  # noqa: E402

# Each timed statement repeats its call this many times, so that timeit's own loop (one
# FOR_ITER and a jump per pass) is spread over the calls instead of weighing on the cheap
# reference more than on the dearer case, which would pull every ratio towards 1.
UNROLL = 10
# Every timed statement runs one short batch per round, all of them in each round (in an order
# that turns round by round), so that a change of clock speed or a noisy neighbour during the
# run falls on cases and references alike; the minimum over the rounds is the batch least
# disturbed.
ROUNDS = 1000


class PlainFence:
    """The same method written in Python, as the interpreter runs it."""

    def __init__(self, user32):
        self.user32 = user32

    def is_window(self, hwnd):
        try:
            if not hwnd:
                return False
            return bool(self.user32.IsWindow(hwnd))
        except Exception:
            return False


def timer(call, names, setup="pass"):
    # The names become locals of timeit's inner function (bound in its setup), so each side
    # reaches its callee the same way; the calls are written into the statement itself, since a
    # lambda would add a Python frame to both sides and hide part of the difference.
    binds = "; ".join(f"{name} = _names[{name!r}]" for name in names)
    return timeit.Timer("\n".join([call] * UNROLL), setup=f"{binds}; {setup}",
                        globals={"_names": names})


def best_per_call_ns(timers):
    """{key: (timer, number)} -> {key: the least time of one call, in ns}"""
    best = dict.fromkeys(timers, float("inf"))
    keys = list(timers)
    for round_ in range(ROUNDS):
        shift = round_ % len(keys)
        for key in keys[shift:] + keys[:shift]:
            stmt, number = timers[key]
            best[key] = min(best[key], stmt.timeit(number) / (number * UNROLL))
    return {key: seconds * 1e9 for key, seconds in best.items()}


def expect(what, got, wanted):
    if got is not wanted:
        raise RuntimeError(f"{what} returned {got!r}, not {wanted!r}: nothing worth timing")


def main():
    desktop = winsim.desktop()
    desktop.reset()
    live = desktop.create_window("FenceClass", "Bench", rect=(0, 0, 100, 100), visible=True)
    fence = paddock.FenceNative()
    plain = PlainFence(fence.user32)  # the very function object the native method calls
    small = {1: 1, 2: 2, 3: 3}

    # The paths timed below are the ones meant: the false handle makes no system call on either
    # side, the live one makes exactly one.
    desktop.clear_calls()
    expect("fence.is_window(0)", fence.is_window(0), False)
    expect("PlainFence.is_window(0)", plain.is_window(0), False)
    if desktop.calls():
        raise RuntimeError(f"is_window(0) reached the system: {desktop.calls()}")
    expect("fence.is_window(live)", fence.is_window(live), True)
    if desktop.calls() != [("IsWindow", (live,))]:
        raise RuntimeError(f"is_window(live) made other calls than one IsWindow: {desktop.calls()}")
    expect("PlainFence.is_window(live)", plain.is_window(live), True)
    expect("small.get(0)", small.get(0), None)
    if fence.user32.IsWindow(live) != 1:
        raise RuntimeError("IsWindow(live) is not TRUE")

    names = {"fence": fence, "plain": plain, "small": small, "live": live,
             "clear_calls": desktop.clear_calls}
    native_false = timer("fence.is_window(0)", names)
    builtin = timer("small.get(0)", names)
    plain_false = timer("plain.is_window(0)", names)
    # winsim's IsWindow appends an entry to its call log each time. The log is emptied in each
    # batch's setup, outside the timed stretch, and a batch is 200 calls, so neither side pays
    # for a long log.
    native_live = timer("fence.is_window(live)", names, setup="clear_calls()")
    bare_live = timer("fence.user32.IsWindow(live)", names, setup="clear_calls()")

    ns = best_per_call_ns({
        "native_false": (native_false, 200),
        "builtin": (builtin, 200),
        "plain_false": (plain_false, 200),
        "native_live": (native_live, 20),
        "bare_live": (bare_live, 20),
    })
    # (case, reference, case ns, reference ns, target as printed, whether a ratio meets it)
    rows = [
        ("fence.is_window(0)", "small.get(0)", ns["native_false"], ns["builtin"],
         "<= 1.2", lambda ratio: ratio <= 1.2),
        ("fence.is_window(0)", "plain.is_window(0)", ns["native_false"], ns["plain_false"],
         "< 1.0", lambda ratio: ratio < 1.0),
        ("fence.is_window(live)", "fence.user32.IsWindow(live)", ns["native_live"],
         ns["bare_live"], "<= 1.1", lambda ratio: ratio <= 1.1),
    ]
    desktop.clear_calls()

    print(f"frame call overhead (minimum of {ROUNDS} rounds, {UNROLL} calls per statement)")
    header = f"{'case':<24}{'ns/call':>9}  {'reference':<30}{'ns/call':>9}{'ratio':>8}  target"
    print(header)
    print("-" * (len(header) + 8))
    for case, reference, case_ns, reference_ns, target, meets in rows:
        ratio = case_ns / reference_ns
        print(f"{case:<24}{case_ns:>9.1f}  {reference:<30}{reference_ns:>9.1f}{ratio:>8.2f}  "
              f"{target:<7} {'met' if meets(ratio) else 'MISSED'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
