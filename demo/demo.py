"""A short tour of the native layer on winsim, the stand-in platform: the paddock module is
imported as the application would import it, and its FenceNative class is built and shown."""
import ctypes
import sys

import winsim

winsim.install()  # before anything imports ctypes.wintypes

import model.zeviz_model.paddock as paddock  # noqa: E402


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
    return 0


def place_a_fence(desktop, fence):
    """What the application does with a new fence window: embed it among the desktop icons."""
    print("a fence on the desktop:")
    progman = desktop.create_window("Progman", "Program Manager", rect=(0, 0, 1920, 1080), visible=True)
    worker = desktop.create_window("WorkerW", "", rect=(0, 0, 1920, 1080), visible=True)
    defview = desktop.create_window("SHELLDLL_DefView", "", parent=worker, rect=(0, 0, 1920, 1080),
                                    visible=True)
    hwnd = desktop.create_window("FenceWindow", "Projects", rect=(40, 40, 340, 440),
                                 exstyle=0x40000, thread_id=4242)
    desktop.give_thread_queue(4242)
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


if __name__ == "__main__":
    sys.exit(main())
