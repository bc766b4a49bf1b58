# Clipboard blocks as another program writes them.
import struct

CF_HDROP = 15


def dropfiles(names):
    """A file-drop block as the system writes one: the header, then the UTF-16 list."""
    listed = "".join(n + "\0" for n in names) + "\0"
    return struct.pack("<Iiiii", 20, 0, 0, 0, 1) + listed.encode("utf-16-le")
