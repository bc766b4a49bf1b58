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

    desktop.hide_export("user32", "GetDpiForWindow")
    print(f"on a system without GetDpiForWindow, _get_dpi = {cls()._get_dpi}")
    desktop.hide_export("user32", "ShowWindowAsync")
    try:
        cls()
    except AttributeError as error:
        print(f"on a system without ShowWindowAsync, no instance: AttributeError: {error}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
