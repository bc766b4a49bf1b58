"""winsim: the project's stand-in for the slice of Win32 the modules use (tests and demos only).

install() gives ctypes what it has on Windows; desktop() steers and observes the stand-in."""

from ._native import libdir
from .desktop import WNDPROC, Desktop, desktop
from .shim import install

__all__ = ["WNDPROC", "Desktop", "desktop", "install", "libdir"]
