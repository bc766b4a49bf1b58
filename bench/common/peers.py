"""What the benchmarks share: the two forms of each peer file, interleaved rounds with their
min and median, and the table that sets the module beside its references."""

import importlib.machinery
import importlib.util
import os
import random
import statistics
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
# `make bench` compiles the peers here; ZEVIZ_BENCH_PEER names another folder.
COMPILED = Path(os.environ.get("ZEVIZ_BENCH_PEER", HERE.parents[1] / "build" / "bench-peer"))


def _load(name, loader, path):
    spec = importlib.util.spec_from_file_location(name, path, loader=loader)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def peer_module(stem, compiled=False):
    """bench/common/<stem>.py as the interpreter runs it, or as Cython compiled it (an error
    naming `make bench` if it has not been built)."""
    if not compiled:
        source = HERE / f"{stem}.py"
        return _load(f"{stem}_plain", importlib.machinery.SourceFileLoader(f"{stem}_plain", str(source)), source)
    for suffix in importlib.machinery.EXTENSION_SUFFIXES:
        path = COMPILED / f"{stem}{suffix}"
        if path.exists():
            return _load(stem, importlib.machinery.ExtensionFileLoader(stem, str(path)), path)
    raise SystemExit(f"no compiled {stem} in {COMPILED}: `make bench` builds it with cython3")


def peers(stem, name, native):
    """{"plain": ..., "cython": ...}: the class `name` of the peer file in both forms, each made
    over the same native instance."""
    return {"plain": getattr(peer_module(stem), name)(native),
            "cython": getattr(peer_module(stem, compiled=True), name)(native)}


def fence_with_a_child(desktop, paddock):
    """(fence, fence window) on the reset desktop: a FenceNative with one fence "bench", a window
    at (0, 0)-(200, 200) that accepts drops, and a child window at (10, 10)-(50, 50)."""
    desktop.reset()
    fence_window = desktop.create_window("FenceClass", "Bench", rect=(0, 0, 200, 200), visible=True)
    fence = paddock.FenceNative()
    fence.enable_drop(fence_window, "bench")
    desktop.create_window("Static", "", parent=fence_window, rect=(10, 10, 40, 40), style=0x40000000,
                          visible=True)
    return fence, fence_window


def plain_peer():
    """FencePeer as the interpreter runs it."""
    return peer_module("fence_peer").FencePeer


def cython_peer():
    """FencePeer compiled by Cython."""
    return peer_module("fence_peer", compiled=True).FencePeer


def spread(samples):
    """(least, median) of a list of timings."""
    return min(samples), statistics.median(samples)


def interleaved(cases, rounds, batch=1):
    """{name: work or (before, work)} -> {name: (least, median) seconds per call}.

    Every round runs each work `batch` times, so that a change of clock speed or a noisy
    neighbour falls on every case alike, in an order drawn afresh each round (from a fixed seed):
    what one work leaves behind (a cold cache, the page faults that follow a fork) then falls on
    no case more than on another. `before` runs ahead of each batch, outside the timed stretch."""
    names = list(cases)
    steps = {name: work if isinstance(work, tuple) else (None, work) for name, work in cases.items()}
    samples = {name: [] for name in names}
    order = random.Random(0)
    for _ in range(rounds):
        order.shuffle(names)
        for name in names:
            before, work = steps[name]
            if before is not None:
                before()
            start = time.perf_counter()
            for _ in range(batch):
                work()
            samples[name].append((time.perf_counter() - start) / batch)
    return {name: spread(times) for name, times in samples.items()}


def report(title, rows, unit="us"):
    """Prints each case's module time and its ratio to every reference as min / median.

    rows: (case, module, [(reference, time, target or None), ...]), times as (least, median)
    seconds; a target is met when the median ratio is at most it (informative only)."""
    scale, places = {"us": (1e6, 1), "ms": (1e3, 3)}[unit]
    print(f"{title}; times per call in {unit}, and ratios, as min / median")
    header = f"{'case':<46}{'module':<17}{'reference':<20}{'reference':<17}{'module/ref':<15}target"
    print(header)
    print("-" * (len(header) + 12))

    def pair(times):
        return f"{times[0] * scale:.{places}f}/{times[1] * scale:.{places}f}"
    for case, module, references in rows:
        for i, (reference, ref, target) in enumerate(references):
            left = f"{case:<46}{pair(module):<17}" if i == 0 else " " * 63
            ratio = (module[0] / ref[0], module[1] / ref[1])
            verdict = "informative" if target is None else f"<= {target} {'met' if ratio[1] <= target else 'MISSED'}"
            print(f"{left}{reference:<20}{pair(ref):<17}{ratio[0]:.3f}/{ratio[1]:<9.3f}{verdict}")
