# Interpreter exit while daemon threads are inside the modules' methods. While the interpreter
# finalises, a daemon thread that asks for the interpreter lock is ended by it; the process must
# still end cleanly, with the code the main thread gave, on every build.
import subprocess
import sys
import textwrap

import pytest

from support import BUILD, ROOT

RUNS = 8

PRELUDE = f"""\
import sys, threading, time
sys.path[:0] = [{str(BUILD / "python")!r}, {str(ROOT / "winsim" / "python")!r}]
import winsim
winsim.install()
from winsim.desktop import desktop
d = desktop()
d.reset()

def in_threads(work, count=3):
    def loop():
        while True:
            work()
    for _ in range(count):
        threading.Thread(target=loop, daemon=True).start()
"""

# Each script keeps three daemon threads busy in a module's methods, then exits.
WORK = {
    "paddock": """
        from model.zeviz_model.paddock import FenceNative
        f = FenceNative()
        h = d.create_window("FenceClass", "Fence", rect=(100, 100, 400, 300), visible=True)
        in_threads(lambda: (f.is_window(h), f.get_dpi(h)))
    """,
    "census": """
        from model.zeviz_model.census import CensusTaker
        c = CensusTaker()
        in_threads(lambda: (c.find("item.txt", None), c.is_public(c.desktop_dirs()[0] if c.desktop_dirs() else "x")))
    """,
    "glyphsmith": """
        import tempfile
        from model.zeviz_model.glyphsmith import Glyphsmith
        folder = tempfile.mkdtemp()
        g = Glyphsmith(folder + "/cache")
        open(folder + "/a.txt", "w").close()
        in_threads(lambda: (g.get_data_uri(folder + "/a.txt", 32), g.get_data_uri(folder + "/missing", 32)))
    """,
    "yardstick": """
        from model.zeviz_model.yardstick import Yardstick
        y = Yardstick()
        in_threads(lambda: (y.icon_metrics(), y.monitors()))
    """,
    "errand": """
        from model.zeviz_model.errand import Errand
        e = Errand()
        in_threads(lambda: (e.current_user_sid(), e.is_local_fixed("C:\\\\")))
    """,
    # paddock's own hook thread, inside a slow wheel callable when the interpreter exits.
    "paddock hook thread": """
        from model.zeviz_model.paddock import FenceNative
        f = FenceNative()
        fence = d.create_window("FenceClass", "A", rect=(0, 0, 200, 200), visible=True)
        f.enable_drop(fence, "A")
        entered = threading.Event()
        def wheel(fid, amount):  # slow, and asking for the lock again and again meanwhile
            entered.set()
            for _ in range(500):
                time.sleep(0.001)
        f.set_wheel_callback(wheel)
        f.install_wheel_scroll()
        while not d.hooks():
            time.sleep(0.002)
        in_threads(lambda: d.inject_mouse(0x20A, 50, 50, 120 << 16), count=1)
        entered.wait(5)
    """,
}


@pytest.mark.parametrize("module", WORK)
def test_the_process_exits_cleanly_while_daemon_threads_are_inside_a_module(tmp_path, module):
    script = tmp_path / "exit.py"
    script.write_text(PRELUDE + textwrap.dedent(WORK[module]) + "time.sleep(0.05)\nsys.exit(3)\n")
    runs = [subprocess.Popen([sys.executable, str(script)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            for _ in range(RUNS)]
    outputs = [run.communicate(timeout=60)[0].decode(errors="replace")[-2000:] for run in runs]
    endings = [(run.returncode, output) for run, output in zip(runs, outputs)]
    assert endings == [(3, "")] * RUNS
