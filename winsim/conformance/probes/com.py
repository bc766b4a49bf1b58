"""COM objects: CoCreateInstance before and after CoInitializeEx, for a class that is not there."""
import ctypes

from probe import GUID, fresh, hexa, ole32, report

SHELL_WINDOWS = "{9BA05972-F6A8-11CF-A442-00A0C90A8F39}"
ISHELL_WINDOWS = "{85CB6900-4D95-11CF-960C-0080C7F4EE85}"
NOTHING = "{12345678-1234-1234-0102-030405060708}"
ole32.CoCreateInstance.restype = ctypes.c_int32  # the HRESULT as a number, as the C side prints it
ole32.CoCreateInstance.argtypes = [ctypes.POINTER(GUID), ctypes.c_void_p, ctypes.c_uint32, ctypes.POINTER(GUID),
                                   ctypes.POINTER(ctypes.c_void_p)]


def create(clsid, context):
    obj = ctypes.c_void_p(1)
    hr = ole32.CoCreateInstance(ctypes.byref(GUID.parse(clsid)), None, context,
                                ctypes.byref(GUID.parse(ISHELL_WINDOWS)), ctypes.byref(obj))
    return f"{hexa(hr & 0xFFFFFFFF)}, object {'set' if obj.value else 'null'}"


def run():
    fresh()
    report("CoCreateInstance", "before CoInitializeEx", create(SHELL_WINDOWS, 4))
    try:
        ole32.CoInitializeEx(None, 2)
    except OSError:
        pass
    report("CoCreateInstance", "a class that is not registered", create(NOTHING, 1))
