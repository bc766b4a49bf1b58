# winsim's COM objects: CoCreateInstance over the registered classes, IUnknown on every
# interface with one count per object, entries a test forces, and the shell's chain from the
# shell windows down to the desktop's folder view.
import ctypes
import uuid

import pytest

V, I32 = ctypes.c_void_p, ctypes.c_int32
S_FALSE, E_NOINTERFACE, E_POINTER, E_NOTIMPL = 1, -2147467262, -2147467261, -2147467263
REGDB_E_CLASSNOTREG, CLASS_E_NOAGGREGATION, E_FAIL = -2147221164, -2147221232, -2147467259
CLSID_SHELL_WINDOWS = "9BA05972-F6A8-11CF-A442-00A0C90A8F39"
IID = {
    "IUnknown": "00000000-0000-0000-C000-000000000046",
    "IDispatch": "00020400-0000-0000-C000-000000000046",
    "IShellWindows": "85CB6900-4D95-11CF-960C-0080C7F4EE85",
    "IServiceProvider": "6D5140C1-7436-11CE-8034-00AA006009FA",
    "IShellBrowser": "000214E2-0000-0000-C000-000000000046",
    "IShellView": "000214E3-0000-0000-C000-000000000046",
    "IFolderView": "CDE725B0-CCC9-4519-917E-325D72FAB4CE",
    "IFolderView2": "1AF3A467-214F-4298-908E-06B03E0B39F9",
}
SID_TOP_LEVEL_BROWSER = "4C96BE40-915C-11CF-99D3-00AA004AE837"


def guid(text):
    return ctypes.create_string_buffer(uuid.UUID(text).bytes_le, 16)


def call(ptr, index, argtypes, *args, restype=ctypes.c_int):
    table = V.from_address(ptr).value
    fn = ctypes.WINFUNCTYPE(restype, V, *argtypes)(V.from_address(table + 8 * index).value)
    return fn(ptr, *args)


def release(ptr):
    return call(ptr, 2, (), restype=ctypes.c_uint32)


def create(clsid=CLSID_SHELL_WINDOWS, iid="IShellWindows", context=4, outer=None):
    ctypes.windll.ole32.CoInitializeEx(None, 2)
    out = V(12345)
    hr = ctypes.windll.ole32.CoCreateInstance(guid(clsid), outer, context, guid(IID.get(iid, iid)), ctypes.byref(out))
    return hr, out.value


def query(ptr, iid):
    out = V(12345)
    return call(ptr, 0, (V, V), guid(IID[iid]), ctypes.byref(out)), out.value


def find_desktop(sw, options=1):
    loc, empty = (ctypes.c_byte * 24)(), (ctypes.c_byte * 24)()
    loc[0] = 3  # VT_I4, CSIDL_DESKTOP 0
    hwnd, disp = I32(-1), V(12345)
    hr = call(sw, 15, (V, V, ctypes.c_int, V, ctypes.c_int, V), loc, empty, 8, ctypes.byref(hwnd), options,
              ctypes.byref(disp))
    return hr, hwnd.value, disp.value


def chain():
    """The pointers from the shell windows down to IFolderView2, as far as each step succeeds with
    an object, and the status of the step that stopped (0 when all six were obtained)."""
    hr, sw = create()
    pointers = [sw]
    steps = [
        lambda: find_desktop(sw)[::2],
        lambda: query(pointers[-1], "IServiceProvider"),
        lambda: out_call(pointers[-1], 3, (V, V), guid(SID_TOP_LEVEL_BROWSER), guid(IID["IShellBrowser"])),
        lambda: out_call(pointers[-1], 15, ()),
        lambda: query(pointers[-1], "IFolderView2"),
    ]
    for step in steps:
        hr, p = step()
        if hr != 0 or not p:
            assert p is None
            return pointers, hr
        pointers.append(p)
    return pointers, 0


def out_call(ptr, index, argtypes, *args):
    out = V(12345)
    return call(ptr, index, argtypes + (V,), *args, ctypes.byref(out)), out.value


def counts(desktop):
    return {o["kind"]: (o["refs"], o["destroyed"]) for o in desktop.com_objects()}


def test_shell_windows_is_made_with_one_reference_and_destroyed_by_its_release(desktop):
    hr, sw = create()
    assert hr == 0 and sw
    [obj] = desktop.com_objects()
    assert (obj["kind"], obj["refs"], obj["destroyed"], obj["interfaces"]) == (
        "shell windows", 1, False, {"IShellWindows": sw})
    assert release(sw) == 0
    assert counts(desktop) == {"shell windows": (0, True)}


@pytest.mark.parametrize("clsid, iid, context, outer, status", [
    ("00000000-1111-2222-3333-444444444444", "IShellWindows", 4, None, REGDB_E_CLASSNOTREG),
    (CLSID_SHELL_WINDOWS, "IShellWindows", 1, None, REGDB_E_CLASSNOTREG),  # served out of process only
    (CLSID_SHELL_WINDOWS, "IShellWindows", 4, 1, CLASS_E_NOAGGREGATION),
    (CLSID_SHELL_WINDOWS, "IFolderView2", 4, None, E_NOINTERFACE),
])
def test_create_failures_leave_no_object_and_a_null_out_pointer(desktop, clsid, iid, context, outer, status):
    assert create(clsid, iid, context, outer) == (status, None)
    assert all(o["refs"] == 0 and o["destroyed"] for o in desktop.com_objects())


def test_create_needs_com_started_on_the_thread(desktop):
    import threading
    result = []
    worker = threading.Thread(target=lambda: result.append(ctypes.windll.ole32.CoCreateInstance(
        guid(CLSID_SHELL_WINDOWS), None, 4, guid(IID["IShellWindows"]), ctypes.byref(V()))))
    worker.start()
    worker.join()
    assert result == [-2147221008] and desktop.com_objects() == []  # CO_E_NOTINITIALIZED


def test_create_without_an_out_pointer_is_refused(desktop):
    assert ctypes.windll.ole32.CoCreateInstance(guid(CLSID_SHELL_WINDOWS), None, 4, guid(IID["IShellWindows"]),
                                                None) == E_POINTER


def test_query_interface_counts_on_the_object_and_answers_its_interfaces_only(desktop):
    _, sw = create()
    assert query(sw, "IUnknown") == (0, sw)
    assert query(sw, "IFolderView") == (E_NOINTERFACE, None)
    assert call(sw, 1, (), restype=ctypes.c_uint32) == 3  # AddRef: the creation's, QueryInterface's, this
    for expected in (2, 1, 0):
        assert release(sw) == expected


def test_a_release_too_many_is_a_fault_not_a_crash(desktop):
    _, sw = create()
    release(sw)
    release(sw)
    assert desktop.faults() == ["Release of the COM object #1 (shell windows) without a reference to release"]
    desktop.clear_faults()


def test_an_entry_not_written_fails_loudly(desktop):
    _, sw = create()
    assert call(sw, 7, (V,), None) == E_NOTIMPL  # get_Count
    assert desktop.unimplemented() == ["IShellWindows entry 7"]
    desktop.clear_unimplemented()
    release(sw)


def test_without_a_desktop_window_find_window_answers_s_false(desktop):
    _, sw = create()
    assert find_desktop(sw) == (S_FALSE, 0, None)
    release(sw)


def test_the_chain_reaches_the_view_and_every_pointer_counts_once(desktop):
    desktop.set_desktop_view(icon_size=64, spacing=(110, 130), mode=1, hwnd=0x10020)
    _, sw = create()
    hr, hwnd, disp = find_desktop(sw)
    assert (hr, hwnd) == (0, 0x10020)
    release(disp)
    release(sw)
    pointers, hr = chain()
    assert hr == 0 and len(set(pointers)) == 6
    fv = pointers[-1]
    mode, size, pt = I32(), I32(), (I32 * 2)()
    assert call(fv, 36, (V, V), ctypes.byref(mode), ctypes.byref(size)) == 0 and (mode.value, size.value) == (1, 64)
    assert call(fv, 12, (V,), pt) == 0 and list(pt) == [110, 130]
    assert counts(desktop) == {"shell windows": (1, False), "desktop browser": (3, False),
                               "desktop folder view": (2, False)}
    for p in reversed(pointers):
        release(p)
    assert counts(desktop) == {"shell windows": (0, True), "desktop browser": (0, False),
                               "desktop folder view": (0, False)}


@pytest.mark.parametrize("entry, step", [
    ("IShellWindows::FindWindowSW", 1),
    ("IDispatch::QueryInterface", 2),
    ("IServiceProvider::QueryService", 3),
    ("IShellBrowser::QueryActiveShellView", 4),
    ("IShellView::QueryInterface", 5),
])
@pytest.mark.parametrize("status", [E_FAIL, S_FALSE, 0])
def test_a_forced_entry_answers_its_status_and_hands_out_nothing(desktop, entry, step, status):
    desktop.set_desktop_view()
    desktop.force_com_result(entry, status)
    pointers, hr = chain()
    assert hr == status and len(pointers) == step
    assert sum(o["refs"] for o in desktop.com_objects()) == step  # one reference per pointer obtained
    for p in reversed(pointers):
        release(p)


def test_a_forced_value_entry_still_writes_its_values(desktop):
    desktop.set_desktop_view(icon_size=32, spacing=(75, 90))
    desktop.force_com_result("IFolderView2::GetSpacing", E_FAIL)
    pointers, _ = chain()
    pt = (I32 * 2)()
    assert call(pointers[-1], 12, (V,), pt) == E_FAIL and list(pt) == [75, 90]
    for p in reversed(pointers):
        release(p)


def test_value_entries_refuse_null_pointers(desktop):
    desktop.set_desktop_view()
    pointers, _ = chain()
    assert call(pointers[-1], 12, (V,), None) == E_POINTER
    assert call(pointers[-1], 36, (V, V), None, None) == E_POINTER
    for p in reversed(pointers):
        release(p)


def test_reset_forgets_objects_and_forced_results(desktop):
    desktop.force_com_result("CoCreateInstance", E_FAIL)
    assert create() == (E_FAIL, None)
    desktop.reset()
    hr, sw = create()
    assert hr == 0 and [o["id"] for o in desktop.com_objects()] == [1]
    release(sw)
