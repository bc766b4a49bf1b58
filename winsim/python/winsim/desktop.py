"""winsim.Desktop: the test's handle on the stand-in desktop (reset, hidden exports, the call log)."""

import ast

from . import _native, shim


class Desktop:
    """The one stand-in desktop of the process; get it with winsim.desktop()."""

    def __init__(self):
        self._core = _native.core()

    def reset(self):
        """A fresh desktop: no windows, empty log and unimplemented list, nothing hidden,
        every thread's last error 0."""
        self._core.winsim_reset()

    def hide_export(self, library, name):
        """From now until reset(), `library` lacks the function `name`, as an older system would."""
        self._core.winsim_hide_export(library.encode(), name.encode())
        shim.forget_function(library, name)

    def calls(self):
        """The call log: [(function_name, args_tuple), ...] in call order."""
        return ast.literal_eval(_native.read_text(self._core.winsim_calls))

    def clear_calls(self):
        self._core.winsim_clear_calls()

    def unimplemented(self):
        """Names of not-yet-written behaviour that was called since the last reset."""
        return ast.literal_eval(_native.read_text(self._core.winsim_unimplemented))

    def clear_unimplemented(self):
        self._core.winsim_clear_unimplemented()


_desktop = None


def desktop():
    global _desktop
    if _desktop is None:
        _desktop = Desktop()
    return _desktop
