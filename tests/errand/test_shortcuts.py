# Identifier records for the shell link's class and interfaces: the platform's bytes, a record
# type of each call's own, UUID parsing loaded on first use, errors passed on.
import ctypes
import subprocess
import sys
import textwrap
import uuid
from pathlib import Path

import pytest

from support import assert_no_residue, native_entries

BUILD = Path(__file__).resolve().parents[2] / "build"
IDENTIFIERS = ["00021401-0000-0000-C000-000000000046", "000214F9-0000-0000-C000-000000000046",
               "0000010B-0000-0000-C000-000000000046", "b4bfcc3a-db2c-424c-b029-7fe99a87c641"]


@pytest.mark.parametrize("text", IDENTIFIERS)
def test_the_record_holds_the_identifiers_bytes(errand, e, text):
    g = e._guid(text)
    assert bytes(g) == uuid.UUID(text).bytes_le and ctypes.sizeof(g) == 16
    parts = uuid.UUID(text).fields
    assert (g.Data1, g.Data2, g.Data3) == parts[:3] and list(g.Data4) == list(uuid.UUID(text).bytes[8:])
    assert type(g).__qualname__ == "Errand._guid.<locals>.GUID" and type(g).__module__ == "model.zeviz_model.errand"
    assert type(errand.Errand._guid(text)) is not type(g)  # a record type of each call's own


@pytest.mark.parametrize("text, error", [("00021401-0000-0000-C000-00000000004", ValueError),
                                         ("not an identifier", ValueError), (None, TypeError),
                                         (b"\x00" * 16, TypeError)])
def test_malformed_texts_raise(e, text, error):
    with pytest.raises(error) as info:
        e._guid(text)
    assert ("model/zeviz_model/errand", "model.zeviz_model.errand.Errand._guid") in native_entries(info.value)


def test_argument_errors(errand):
    with pytest.raises(TypeError) as info:
        errand.Errand._guid()
    assert str(info.value) == "_guid() takes exactly 1 positional argument (0 given)"
    assert errand.Errand._guid(text=IDENTIFIERS[0]).Data1 == 0x00021401


def test_uuid_parsing_is_loaded_by_the_first_call():
    code = textwrap.dedent(f"""
        import sys
        sys.path.insert(0, {str(BUILD / "python")!r})
        from model.zeviz_model.errand import Errand
        print("uuid" in sys.modules, end=" ")
        Errand._guid("{IDENTIFIERS[0]}")
        print("uuid" in sys.modules)
    """)
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60)
    assert result.stdout.strip() == "False True", result.stderr


def test_repeated_records_leave_no_residue(e):
    assert_no_residue(lambda: e._guid(IDENTIFIERS[0]), 10000)
