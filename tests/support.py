"""Helpers the tests share: reading the traceback entries the modules add."""
import traceback


def native_entries(error):
    """(file, name) of each traceback entry that a module added, outermost first."""
    return [(f.filename, f.name) for f in traceback.extract_tb(error.__traceback__)
            if not f.filename.endswith(".py")]
