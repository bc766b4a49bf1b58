# Every public method of Yardstick against bad input and a broken desktop: monitor_for_point with
# malformed monitor lists and points, the measuring methods with every registry value type and a
# monitor list of arbitrary shapes. Each gives its promised result or the error it promises,
# never a crash, and leaves every COM reference given back.
from hypothesis import given
from hypothesis import strategies as st

from bad_input import SETTINGS, monitor_lists, numbers

BAGS = "Software\\Microsoft\\Windows\\Shell\\Bags\\1\\Desktop"


@SETTINGS
@given(monitors=monitor_lists, x=numbers, y=numbers)
def test_monitor_for_point(yardstick, monitors, x, y):
    try:
        got = yardstick.Yardstick.monitor_for_point(monitors, x, y)
    except (IndexError, KeyError, TypeError):
        return  # an empty list, a missing key, a value that is not a number
    assert any(got is m for m in monitors)


registry_values = st.one_of(st.integers(min_value=0, max_value=2**32 - 1), st.text(max_size=12),
                            st.binary(max_size=6), st.lists(st.text(max_size=4), max_size=2))
rects = st.tuples(*[st.integers(min_value=-2**31, max_value=2**31 - 1)] * 4)


@SETTINGS
@given(icon_size=st.none() | registry_values, style=st.none() | registry_values, tile=st.none() | registry_values,
       view=st.none() | st.tuples(st.integers(-2**31, 2**31 - 1), st.integers(-2**31, 2**31 - 1),
                                  st.integers(-2**31, 2**31 - 1)),
       dpi=st.integers(min_value=0, max_value=2**32 - 1),
       font=st.tuples(st.text(max_size=40), st.integers(-2**31, 2**31 - 1), st.integers(-2**31, 2**31 - 1)),
       screens=st.lists(st.fixed_dictionaries({"rect": rects, "work": rects, "primary": st.booleans(),
                                               "dpi": st.integers(0, 2**32 - 1), "info": st.booleans()}),
                        max_size=4))
def test_measurements_on_any_desktop(ys, desktop, icon_size, style, tile, view, dpi, font, screens):
    desktop.reset()
    if icon_size is not None:
        desktop.set_registry_value(BAGS, "IconSize", icon_size)
    if style is not None:
        desktop.set_registry_value("Control Panel\\Desktop", "WallpaperStyle", style)
    if tile is not None:
        desktop.set_registry_value("Control Panel\\Desktop", "TileWallpaper", tile)
    if view is not None:
        desktop.set_desktop_view(icon_size=view[0], spacing=view[1:])
    desktop.set_system_dpi(dpi)
    desktop.set_icon_title_font(font[0].replace("\0", ""), *font[1:])
    desktop.set_monitors(screens)

    family, px, weight = ys.label_font()
    assert type(family) is str and family and 9 <= px <= 28 and weight != 0
    m = ys.icon_metrics()
    assert 16 <= m["size"] <= 256 and type(m["cell_w"]) is int and type(m["cell_h"]) is int
    assert m["cell_w"] >= m["size"] + 22 and m["cell_h"] >= m["size"] + m["font_px"] * 2 + 18
    monitors = ys.monitors()
    assert monitors and all(set(e) == {"x", "y", "w", "h", "wx", "wy", "ww", "wh", "dpi", "primary"}
                            for e in monitors)
    assert ys.monitor_for_point(monitors, 0, 0) in monitors
    w = ys.wallpaper()
    assert w["mode"] in {"fill", "fit", "stretch", "span", "tile", "center"} and len(w["color"]) == 7
    assert ys.system_dpi() == (dpi if 0 < dpi < 2**31 else 96 if dpi == 0 else dpi - 2**32)
    assert all(o["refs"] == 0 for o in desktop.com_objects())
    assert desktop.unimplemented() == [] and desktop.faults() == []
