"""A short tour of the native layer on winsim, the stand-in platform: the paddock module is
imported as the application would import it, and its FenceNative class is built and shown."""
import ctypes
import sys
import time

import winsim

winsim.install()  # before anything imports ctypes.wintypes

import census_tour  # noqa: E402  (beside this file)
import errand_tour  # noqa: E402  (beside this file)
import yardstick_tour  # noqa: E402  (beside this file)
import glyphsmith_tour  # noqa: E402  (beside this file)
import model.zeviz_model.paddock as paddock  # noqa: E402
from ctypes import wintypes  # noqa: E402


def main():
    desktop = winsim.desktop()
    desktop.reset()
    print(f"module {paddock.__name__} from {paddock.__file__}")
    print(f"  namespace: {', '.join(sorted(n for n in vars(paddock) if not n.startswith('__')))}")
    cls = paddock.FenceNative
    constants = [n for n in vars(cls) if n.isupper()]
    methods = [n for n, v in vars(cls).items() if callable(v) and not isinstance(v, type)]
    print(f"class {cls.__qualname__}: {len(constants)} constants, methods {', '.join(methods)}")
    print(f"  e.g. SWP_NOACTIVATE={cls.SWP_NOACTIVATE}, HOOK_REFRESH_MS={cls.HOOK_REFRESH_MS}")
    print(f"  method objects are of {type(cls.__init__)}, e.g. {cls._define_protos!r} "
          f"with locals {cls._define_protos.__code__.co_varnames}")

    fence = cls()
    print("a FenceNative instance:")
    for name in ("user32", "shell32", "gdi32"):
        print(f"  {name}: {getattr(fence, name)!r}")
    for name in ("WINDOWPOS", "MSLLHOOKSTRUCT"):
        record = getattr(fence, name)
        fields = ", ".join(f"{f}@{getattr(record, f).offset}" for f, _ in record._fields_)
        print(f"  {record.__qualname__}: {ctypes.sizeof(record)} bytes ({fields})")
    print(f"  _get_dpi is user32.GetDpiForWindow: {fence._get_dpi is fence.user32.GetDpiForWindow}")
    print(f"  SetWindowPos.argtypes: {[t.__name__ for t in fence.user32.SetWindowPos.argtypes]}")
    state = {n: v for n, v in vars(fence).items() if n.startswith("_") and not callable(v)}
    print(f"  starting state: {state}, hook_installed_at={fence.hook_installed_at}")
    print(f"system calls made by the constructor: {desktop.calls()}")

    place_a_fence(desktop, fence)

    desktop.reset()
    desktop.hide_export("user32", "GetDpiForWindow")
    print(f"on a system without GetDpiForWindow, _get_dpi = {cls()._get_dpi}")
    desktop.hide_export("user32", "ShowWindowAsync")
    try:
        cls()
    except AttributeError as error:
        print(f"on a system without ShowWindowAsync, no instance: AttributeError: {error}")
    print()
    census_tour.show()
    print()
    errand_tour.show()
    errand_tour.show_shortcut()
    errand_tour.show_system()
    print()
    yardstick_tour.show()
    print()
    glyphsmith_tour.show()
    return 0


def place_a_fence(desktop, fence):
    """What the application does with a new fence window: embed it among the desktop icons."""
    print("a fence on the desktop:")
    progman = desktop.create_window("Progman", "Program Manager", rect=(0, 0, 1920, 1080), visible=True)
    worker = desktop.create_window("WorkerW", "", rect=(0, 0, 1920, 1080), visible=True)
    defview = desktop.create_window("SHELLDLL_DefView", "", parent=worker, rect=(0, 0, 1920, 1080),
                                    visible=True)
    hwnd = desktop.create_window("FenceWindow", "Projects", rect=(40, 40, 340, 440), exstyle=0x40000)
    desktop.give_thread_queue(4242)  # a thread of the application's that owns part of the fence
    desktop.create_window("FenceList", "", parent=hwnd, rect=(0, 30, 300, 400), visible=True,
                          thread_id=4242)
    desktop.set_window_dpi(hwnd, 120)
    print(f"  Progman {progman}, icon view {defview} inside window {worker}; fence window {hwnd}")
    print(f"  find_hwnd('Projects') = {fence.find_hwnd('Projects')}")
    host = fence.desktop_host()
    print(f"  desktop_host() = {host} (the window that holds the icon view)")
    print(f"  set_desktop_exstyle: {fence.set_desktop_exstyle(hwnd)}, "
          f"exstyle now {desktop.window(hwnd).exstyle:#x}")
    print(f"  attach_to_desktop: {fence.attach_to_desktop(hwnd)}, parent_ok: {fence.parent_ok(hwnd)}")
    print(f"  attach_input_chain: {fence.attach_input_chain(hwnd)}, "
          f"threads attached to the host's: {sorted(fence._input_attached[hwnd])}")
    print(f"  needs_raise: {fence.needs_raise(hwnd)} (the fence is above the icon view)")
    print(f"  show_no_activate: {fence.show_no_activate(hwnd)} (it was hidden), "
          f"is_visible: {fence.is_visible(hwnd)}")
    print(f"  move_resize(hwnd, 100.7, 120, 320, 400): {fence.move_resize(hwnd, 100.7, 120, 320, 400)}, "
          f"get_rect: {fence.get_rect(hwnd)}")
    print(f"  set_corner_radius(hwnd, 320, 400, 10) at {fence.get_dpi(hwnd)} DPI: "
          f"{fence.set_corner_radius(hwnd, 320, 400, 10)}, region {desktop.window(hwnd).region}")
    print(f"  z-order inside the host, top first: {desktop.z_order(worker)}")
    receive_drops_and_wheel_turns(desktop, fence, hwnd)


def receive_drops_and_wheel_turns(desktop, fence, hwnd):
    """The application's callables, reached from the fence's window procedure and the mouse hook."""
    fence.set_drop_callback(lambda fid, paths: print(f"  drop callable: fence {fid!r} got {paths}"))
    fence.set_wheel_callback(lambda fid, amount: print(f"  wheel callable: fence {fid!r}, amount {amount}"))
    fence.set_click_callback(lambda fid: print(f"  click callable: fence {fid!r}"))
    print(f"  enable_drop(hwnd, 'projects'): {fence.enable_drop(hwnd, 'projects')}")
    desktop.drop_files(hwnd, ["C:\\Users\\ada\\notes.txt", "C:\\Users\\ada\\plan.xlsx"])
    msg = wintypes.MSG()  # the fence window's thread pumps its messages
    fence.user32.GetMessageW(ctypes.byref(msg), None, 0, 0)
    fence.user32.DispatchMessageW(ctypes.byref(msg))
    fence.user32.CallWindowProcW(desktop.window(hwnd).proc, hwnd, 0x112, 0xF020, 0)  # SC_MINIMIZE
    print(f"  sent SC_MINIMIZE; minimised: {desktop.window(hwnd).minimized}")
    fence.install_wheel_scroll()
    deadline = time.monotonic() + 5
    while not desktop.hooks() and time.monotonic() < deadline:  # the hook thread is starting
        time.sleep(0.001)
    left, top, width, height = fence.get_rect(hwnd)
    swallowed = desktop.inject_mouse(0x20A, left + 10, top + 10, (-120 & 0xFFFF) << 16)
    print(f"  a wheel turn over the fence was swallowed: {swallowed}")
    desktop.inject_mouse(0x201, 1800, 1000)
    print(f"  release(hwnd): {fence.release(hwnd)}, retired procedures kept: {len(fence._graveyard)}")



if __name__ == "__main__":
    sys.exit(main())
