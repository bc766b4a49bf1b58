"""What yardstick's measurements cost next to the same methods written in Python with ctypes:
icon_metrics() with the live folder view (one CoCreateInstance, seven interface calls, six
releases, the label font and the DPI) and monitors() over three monitors, each against
YardstickPeer (common/yardstick_peer.py) over the instance's own records and declared
functions, run by the interpreter and compiled by Cython (module targets at most 1.0x of each).

Ratios are min / median of interleaved rounds; the targets are informative and the script exits 0
whether or not they are met. It stops with an error if the sides answer or call the system
otherwise.
"""

import os
import sys

if os.environ.get("PYTHONHASHSEED") != "0":
    os.environ["PYTHONHASHSEED"] = "0"
    os.execv(sys.executable, [sys.executable, *sys.argv])

import winsim  # noqa: E402

winsim.install()  # before the module imports ctypes.wintypes

from common.peers import interleaved, peers, report  # noqa: E402
from model.zeviz_model import yardstick  # noqa: E402

ROUNDS = 400
BATCH = 20


def main():
    desktop = winsim.desktop()
    desktop.reset()
    desktop.set_system_dpi(144)
    desktop.set_desktop_view(icon_size=48, spacing=(114, 141))
    desktop.set_monitors([{"rect": (-1280, 0, 0, 1024), "dpi": 96},
                          {"rect": (0, 0, 2560, 1440), "primary": True, "dpi": 144},
                          {"rect": (2560, 0, 4480, 1080), "dpi": 120}])
    ys = yardstick.Yardstick()
    sides = {"module": ys, **peers("yardstick_peer", "YardstickPeer", ys)}
    ys._com_init()  # once for the thread, whose state every side shares
    for method in ("icon_metrics", "monitors"):
        answers = {}
        for name, side in sides.items():
            desktop.clear_calls()
            # Arguments that are addresses differ from side to side; the functions called may not.
            answers[name] = (getattr(side, method)(), [call[0] for call in desktop.calls()])
        for name in sides:
            if answers[name] != answers["module"]:
                raise RuntimeError(f"{method}: the {name} side answered {answers[name]}, the module {answers['module']}")

    # A growing call log would cost each side page faults: it is emptied before each batch.
    cases = {(method, name): (desktop.clear_calls, getattr(side, method))
             for method in ("icon_metrics", "monitors") for name, side in sides.items()}
    times = interleaved(cases, ROUNDS, BATCH)
    rows = [(label, times[method, "module"], [("plain Python", times[method, "plain"], 1.0),
                                              ("Cython", times[method, "cython"], 1.0)])
            for label, method in (("icon_metrics(), live folder view", "icon_metrics"),
                                  ("monitors(), three monitors", "monitors"))]
    report(f"yardstick measurements, {ROUNDS} interleaved rounds of {BATCH} calls", rows)


if __name__ == "__main__":
    main()
