"""The yardstick part of the tour: the stand-in desktop measured as the application measures it:
DPI, the icon grid from the live folder view and from the registry, the label font, the
monitors and the wallpaper."""
import os
import tempfile

import winsim

winsim.install()  # before anything imports ctypes.wintypes

import model.zeviz_model.yardstick as yardstick  # noqa: E402

BAGS = "Software\\Microsoft\\Windows\\Shell\\Bags\\1\\Desktop"


def show():
    desktop = winsim.desktop()
    desktop.reset()
    cls = yardstick.Yardstick
    print(f"module {yardstick.__name__}: class {cls.__qualname__} with "
          f"{', '.join(n for n, v in vars(cls).items() if callable(v) or isinstance(v, staticmethod))}")
    ys = cls()

    desktop.set_system_dpi(144)
    desktop.set_icon_title_font("Segoe UI", -12, 400)
    desktop.set_desktop_view(icon_size=48, spacing=(114, 141))
    print(f"  system DPI {ys.system_dpi()}, label font {ys.label_font()}")
    print(f"  the live folder view reports (size, spacing x, spacing y) = {ys._folder_view_metrics()}")
    print(f"  icon metrics from the live view: {ys.icon_metrics()}")
    held = [(o['kind'], o['refs']) for o in desktop.com_objects()]
    print(f"  COM objects afterwards (kind, references still held): {held}")

    desktop.set_desktop_view(present=False)
    desktop.set_registry_value(BAGS, "IconSize", 64)
    print(f"  without a desktop window, from the registry's IconSize 64: {ys.icon_metrics()}")

    desktop.set_monitors([
        {"rect": (-1280, 0, 0, 1024), "work": (-1280, 0, 0, 984), "dpi": 96},
        {"rect": (0, 0, 2560, 1440), "work": (0, 0, 2560, 1400), "primary": True, "dpi": 144},
    ])
    monitors = ys.monitors()
    for m in monitors:
        print(f"  monitor {m}")
    for point in ((100, 100), (-10, 500), (5000, 5)):
        print(f"  the monitor for {point} is at x={cls.monitor_for_point(monitors, *point)['x']}")
    desktop.set_monitors([])
    print(f"  with no monitor reported: {ys.monitors()}")

    with tempfile.TemporaryDirectory(prefix="yardstick-tour-") as root:
        picture = os.path.join(root, "wallpaper.jpg")
        with open(picture, "wb") as f:
            f.write(b"not really a picture")
        desktop.set_wallpaper(picture)
        desktop.set_registry_value("Control Panel\\Desktop", "WallpaperStyle", "0")
        desktop.set_registry_value("Control Panel\\Desktop", "TileWallpaper", "1")
        desktop.set_desktop_color(0x1F, 0x29, 0x37)
        print(f"  wallpaper: {ys.wallpaper()}")
        os.remove(picture)
        print(f"  after its file is deleted: {ys.wallpaper()}")
