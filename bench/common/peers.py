"""What the benchmarks share: the two forms of the peer class, and min and median of rounds."""

import importlib.machinery
import importlib.util
import os
import statistics
from pathlib import Path

HERE = Path(__file__).resolve().parent
# `make bench` compiles the peer here; ZEVIZ_BENCH_PEER names another folder.
COMPILED = Path(os.environ.get("ZEVIZ_BENCH_PEER", HERE.parents[1] / "build" / "bench-peer"))


def _load(name, loader, path):
    spec = importlib.util.spec_from_file_location(name, path, loader=loader)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def plain_peer():
    """FencePeer as the interpreter runs it."""
    source = HERE / "fence_peer.py"
    return _load("fence_peer_plain", importlib.machinery.SourceFileLoader("fence_peer_plain", str(source)),
                 source).FencePeer


def cython_peer():
    """FencePeer compiled by Cython; an error naming `make bench` if it has not been built."""
    for suffix in importlib.machinery.EXTENSION_SUFFIXES:
        path = COMPILED / f"fence_peer{suffix}"
        if path.exists():
            return _load("fence_peer", importlib.machinery.ExtensionFileLoader("fence_peer", str(path)),
                         path).FencePeer
    raise SystemExit(f"no compiled peer in {COMPILED}: `make bench` builds it with cython3")


def spread(samples):
    """(least, median) of a list of timings."""
    return min(samples), statistics.median(samples)
