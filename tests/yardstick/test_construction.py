# Yardstick's construction (records, prototypes, identifiers), the identifier records made from
# text, and the interface-table call and release.
import ctypes
import uuid

import pytest

from support import assert_argument_error, native_entries

MODULE = "model.zeviz_model.yardstick"
IDENTIFIERS = [
    ("CLSID_ShellWindows", "9BA05972-F6A8-11CF-A442-00A0C90A8F39"),
    ("IID_IShellWindows", "85CB6900-4D95-11CF-960C-0080C7F4EE85"),
    ("IID_IServiceProvider", "6D5140C1-7436-11CE-8034-00AA006009FA"),
    ("SID_STopLevelBrowser", "4C96BE40-915C-11CF-99D3-00AA004AE837"),
    ("IID_IShellBrowser", "000214E2-0000-0000-C000-000000000046"),
    ("IID_IFolderView2", "1AF3A467-214F-4298-908E-06B03E0B39F9"),
]
WCHAR = ctypes.sizeof(ctypes.c_wchar)
RECORDS = [
    ("GUID", 16, ["Data1", "Data2", "Data3", "Data4"]),
    ("VARIANT", 24, ["vt", "r1", "r2", "r3", "val", "pad"]),
    ("MONITORINFO", 40, ["cbSize", "rcMonitor", "rcWork", "dwFlags"]),
    ("LOGFONTW", 28 + 32 * WCHAR, ["lfHeight", "lfWidth", "lfEscapement", "lfOrientation", "lfWeight", "lfItalic",
                                   "lfUnderline", "lfStrikeOut", "lfCharSet", "lfOutPrecision", "lfClipPrecision",
                                   "lfQuality", "lfPitchAndFamily", "lfFaceName"]),
]


def test_constructor_binds_user32_and_makes_the_identifiers_without_a_system_call(ys, desktop):
    assert desktop.calls() == []
    assert bytes(ys.CLSID_ShellWindows) == bytes.fromhex("7259A09BA8F6CF11A44200A0C90A8F39")
    for attribute, text in IDENTIFIERS:
        record = getattr(ys, attribute)
        assert type(record) is ys.GUID and bytes(record) == uuid.UUID(text).bytes_le
    assert ys.GUID._fields_[3][1]._type_ is ctypes.c_ubyte  # callers read Data4 as unsigned bytes
    assert list(vars(ys))[:2] == ["user32", "_tls"]
    assert list(vars(ys))[-6:] == [a for a, _ in IDENTIFIERS]


@pytest.mark.parametrize("name, size, names", RECORDS)
def test_records_have_the_platform_layout_and_are_made_per_instance(yardstick, name, size, names):
    a, b = yardstick.Yardstick(), yardstick.Yardstick()
    record_type = getattr(a, name)
    assert ctypes.sizeof(record_type) == size
    assert [f[0] for f in record_type._fields_] == names
    assert (record_type.__qualname__, record_type.__module__) == (f"Yardstick.__init__.<locals>.{name}", MODULE)
    assert bytes(record_type()) == bytes(size)
    assert getattr(b, name) is not record_type and not isinstance(getattr(b, name)(), record_type)


def test_face_name_is_read_up_to_its_first_nul_or_in_full(ys):
    lf = ys.LOGFONTW()
    lf.lfFaceName = "Tahoma"
    assert lf.lfFaceName == "Tahoma"
    ctypes.memmove(ctypes.addressof(lf) + 28, ("x" * 32).encode("utf-32-le" if WCHAR == 4 else "utf-16-le"),
                   32 * WCHAR)
    assert lf.lfFaceName == "x" * 32


def test_monitor_functions_are_declared_on_the_instances_user32(ys):
    enum, info = ys.user32.EnumDisplayMonitors, ys.user32.GetMonitorInfoW
    assert enum.restype is ctypes.wintypes.BOOL and enum.argtypes[2] is ys.MONITORENUMPROC
    assert info.restype is ctypes.wintypes.BOOL and info.argtypes[1]._type_ is ys.MONITORINFO
    with pytest.raises(ctypes.ArgumentError):
        info(1, ctypes.byref(ys.GUID()))  # another record type is refused before any call


@pytest.mark.parametrize("call, message", [
    (lambda y: type(y)(1), "__init__() takes exactly 1 positional argument (2 given)"),
    (lambda y: y._guid(), "_guid() takes exactly 2 positional arguments (1 given)"),
    (lambda y: y._vcall(1, 2), "_vcall() takes at least 3 positional arguments (2 given)"),
    (lambda y: y._vcall(ptr=None, index=0), "_vcall() takes at least 3 positional arguments (2 given)"),
    (lambda y: y._vcall(None, 0, (), argtypes=()), "_vcall() got multiple values for keyword argument 'argtypes'"),
    (lambda y: y._vcall(None, 0, (), args=()), "_vcall() got an unexpected keyword argument 'args'"),
    (lambda y: type(y)._release(), "_release() takes at least 1 positional argument (0 given)"),
    (lambda y: y._release(ptrs=()), "_release() got an unexpected keyword argument 'ptrs'"),
])
def test_argument_errors(ys, call, message):
    assert_argument_error(lambda: call(ys), message, f"{MODULE}.Yardstick", "model/zeviz_model/yardstick")


def test_star_parameters_show_in_the_code_and_signature(yardstick):
    import inspect
    cls = yardstick.Yardstick
    assert str(inspect.signature(cls._vcall)) == "(ptr, index, argtypes, *args)"
    assert str(inspect.signature(cls._release)) == "(self, *ptrs)"
    code = cls._release.__code__
    assert (code.co_argcount, code.co_varnames[:2], bool(code.co_flags & inspect.CO_VARARGS)) == (1, ("self", "ptrs"), True)


@pytest.mark.parametrize("text", ["9ba05972-f6a8-11cf-a442-00a0c90a8f39", "{9BA05972-F6A8-11CF-A442-00A0C90A8F39}",
                                  "9BA05972F6A811CFA44200A0C90A8F39"])
def test_guid_accepts_what_uuid_parsing_accepts(ys, text):
    g = ys._guid(text)
    assert type(g) is ys.GUID and bytes(g) == bytes(ys.CLSID_ShellWindows)


@pytest.mark.parametrize("text, error", [
    ("9BA05972-F6A8-11CF-A442-00A0C90A8F3", ValueError),   # one digit short
    ("9BA05972-F6A8-11CF-A442-00A0C90A8F3G", ValueError),
    ("", ValueError),
    (None, Exception),
    (12, Exception),
])
def test_guid_lets_malformed_text_raise(ys, text, error):
    with pytest.raises(error) as info:
        ys._guid(text)
    assert native_entries(info.value)[-1] == ("model/zeviz_model/yardstick", f"{MODULE}.Yardstick._guid")


# ---- _vcall ------------------------------------------------------------------------------------

STATUS = ctypes.WINFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p)


@pytest.mark.parametrize("status", [0, 1, -2147467259, 0x7FFFFFFF])
def test_vcall_calls_the_entry_with_the_object_first_and_returns_the_status_unchanged(ys, fake, status):
    seen = []

    def method(this, number, out):
        seen.append((this, number))
        ctypes.c_int.from_address(out).value = number * 2
        return status

    obj = fake("obj", {5: (STATUS, method)})
    out = ctypes.c_int()
    result = ys._vcall(obj.holder(), 5, [ctypes.c_int, ctypes.c_void_p], 21, ctypes.byref(out))
    assert result == status and type(result) is int
    assert seen == [(obj.address, 21)] and out.value == 42
    assert ys._vcall(obj.address, 5, (ctypes.c_int, ctypes.c_void_p), 1, ctypes.byref(out)) == status
    assert fake.log == []  # no reference taken or dropped


@pytest.mark.parametrize("ptr", [ctypes.c_void_p(), ctypes.c_void_p(0), 0, None])
def test_vcall_refuses_a_null_interface_pointer_before_any_call(yardstick, desktop, ptr):
    with pytest.raises(ValueError):
        yardstick.Yardstick._vcall(ptr, 0, ())
    assert desktop.calls() == []


@pytest.mark.parametrize("ptr", ["0x1000", b"\x00" * 8, 1.5, ctypes.c_int(4096)])
def test_vcall_takes_no_text_or_record_for_an_address(yardstick, ptr):
    with pytest.raises(TypeError):
        yardstick.Yardstick._vcall(ptr, 0, ())


def test_vcall_argument_that_does_not_fit_raises_without_a_call(ys, fake):
    called = []
    obj = fake("obj", {3: (STATUS, lambda *a: called.append(a) or 0)})
    with pytest.raises(ctypes.ArgumentError):
        ys._vcall(obj.holder(), 3, (ctypes.c_int, ctypes.c_void_p), "text", None)
    with pytest.raises(TypeError):
        ys._vcall(obj.holder(), 3, (ctypes.c_int, ctypes.c_void_p), 1)  # one argument short
    assert called == []


def test_vcall_refuses_a_null_table_entry(ys, fake):
    obj = fake("obj")
    with pytest.raises(ValueError):
        ys._vcall(obj.holder(), 7, ())


# ---- _release ----------------------------------------------------------------------------------

def test_release_of_nothing_returns_none(ys):
    assert ys._release() is None


def test_release_goes_in_the_order_given_and_skips_null_holders(ys, fake):
    a, b = fake("a"), fake("b")
    null = ctypes.c_void_p()
    b_holder = b.holder()
    assert ys._release(b_holder, null, None, a.holder(), 0) is None
    assert fake.log == [("b", "Release", b.address), ("a", "Release", a.address)]
    assert b_holder.value == b.address  # holders are not cleared


def test_a_failing_release_is_dropped_and_the_rest_are_still_released(ys, fake):
    broken, live = fake("broken", release=False), fake("live")
    ys._release(broken.holder(), live.holder())
    assert fake.log == [("live", "Release", live.address)]


def test_release_lets_a_non_holder_raise(ys):
    with pytest.raises(AttributeError):
        ys._release("not a holder")


def python_release(*ptrs):
    """The release as plain Python reads its arguments, up to the first call it would make."""
    for p in ptrs:
        if not p or not p.value:
            continue


@pytest.mark.parametrize("ptr", [5, True, -1, 2**70])
def test_release_takes_no_integer_for_an_interface_address(ys, fake, ptr):
    # `p.value` is read before anything is called: a true integer has none, so nothing at the
    # address it names is read; the live holder before it is still released.
    live = fake("live")
    with pytest.raises(AttributeError) as info:
        ys._release(live.holder(), ptr)
    with pytest.raises(AttributeError) as plain:
        python_release(ptr)
    assert str(info.value) == str(plain.value)
    assert native_entries(info.value) == [("model/zeviz_model/yardstick", f"{MODULE}.Yardstick._release")]
    assert fake.log == [("live", "Release", live.address)]


def test_com_starts_once_per_thread_and_instance_on_its_own_store(yardstick, ys, desktop):
    import threading

    def run():
        ys._com_init()
        ys._com_init()
        yardstick.Yardstick()._com_init()

    worker = threading.Thread(target=run)
    worker.start()
    worker.join()
    assert [args for name, args in desktop.calls() if name == "CoInitializeEx"] == [(None, 2), (None, 2)]
    assert not getattr(ys._tls, "com", False)  # this thread has not started it
