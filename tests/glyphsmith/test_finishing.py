# Finishing: the crop of small top-left content, squaring on a transparent canvas, scaling; PNG
# bytes and data URIs; the placeholders, drawn once per kind and edge length.
import base64
import io

import pytest
from PIL import Image, ImageDraw

from support import assert_argument_error, native_entries

GLYPHSMITH = "model.zeviz_model.glyphsmith.Glyphsmith"
FILE = "model/zeviz_model/glyphsmith"
PREFIX = "data:image/png;base64,"
COLOURS = {"folder": (79, 140, 255), "app": (168, 119, 255), "missing": (255, 94, 108), "file": (140, 147, 163)}


def picture(size, box=None, mode="RGBA", fill=(200, 10, 10, 255)):
    """A transparent picture of `size` with `box` (left, top, right, bottom; right and bottom
    exclusive) filled."""
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    if box:
        img.paste(fill, box)
    return img if mode == "RGBA" else img.convert(mode)


def decode(uri):
    assert uri.startswith(PREFIX)
    return Image.open(io.BytesIO(base64.b64decode(uri[len(PREFIX):], validate=True)))


# picture size, visible box, the crop (None: none) or what the squaring makes of it
CROPS = [
    ((256, 256), (0, 0, 48, 40), 48),
    ((256, 256), (0, 0, 33, 20), 48),
    ((256, 256), (10, 10, 16, 12), 16),
    ((256, 256), (0, 0, 17, 3), 24),
    ((256, 256), (0, 0, 128, 20), 128),
    ((256, 256), (0, 0, 140, 1), 140),  # past every standard size: the edge itself
    ((256, 256), (0, 0, 141, 1), None),  # 141 > 140.8
    ((256, 256), (100, 100, 130, 130), 130),
    ((256, 256), None, None),  # fully transparent
    ((100, 100), (0, 0, 55, 55), 64),  # 55 <= 55.0
    ((100, 100), (0, 0, 56, 10), None),
]


@pytest.mark.parametrize("size, box, crop", CROPS)
def test_the_crop_rule(smith, size, box, crop, monkeypatch):
    crops = []
    original = Image.Image.crop
    monkeypatch.setattr(Image.Image, "crop", lambda self, b=None: crops.append(b) or original(self, b))
    img = picture(size, box)
    out = smith._finalize(img, 96)
    assert crops == ([] if crop is None else [(0, 0, crop, crop)])
    assert out.size == (96, 96) and out.mode == "RGBA"
    side = crop or size[0]
    expected = img.crop((0, 0, side, side)) if crop else img
    expected = expected.resize((96, 96), Image.LANCZOS)
    assert out.tobytes() == expected.tobytes()


def test_a_crop_reaching_outside_the_picture_is_transparent(smith):
    img = picture((20, 20), (0, 0, 5, 5))  # 5 <= 11: cropped to 16, inside
    out = smith._finalize(img, 16)
    assert out.size == (16, 16) and out.getpixel((15, 15))[3] == 0 and out.getpixel((0, 0))[3] == 255
    img = picture((10, 10), (0, 0, 5, 5))  # cropped to 16 from a 10-pixel picture
    out = smith._finalize(img, 16)
    assert out.size == (16, 16) and out.getpixel((12, 12)) == (0, 0, 0, 0) and out.getpixel((4, 4))[3] == 255


@pytest.mark.parametrize("size, box, offset", [
    ((32, 48), (0, 0, 32, 48), (8, 0)),
    ((48, 32), (0, 0, 48, 32), (0, 8)),
    ((33, 48), (0, 0, 33, 48), (7, 0)),  # (48 - 33) // 2
    ((1, 2), (0, 0, 1, 2), (0, 0)),
])
def test_squaring_centres_on_a_transparent_canvas(smith, size, box, offset):
    img = picture(size, box, fill=(1, 2, 3, 128))
    s = max(size)
    out = smith._finalize(img, s)  # same edge: no scaling, the canvas itself
    assert out.size == (s, s)
    canvas = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    canvas.paste(img, offset)
    assert out.tobytes() == canvas.tobytes()


def test_squaring_copies_alpha_without_blending(smith):
    img = picture((2, 4), (0, 0, 2, 4), fill=(9, 9, 9, 0))  # transparent but coloured
    img.putpixel((0, 0), (5, 6, 7, 100))
    img.putpixel((1, 3), (1, 1, 1, 1))  # visible down to the bottom: no crop
    out = smith._finalize(img, 4)
    assert out.getpixel((1, 0)) == (5, 6, 7, 100) and out.getpixel((2, 1)) == (9, 9, 9, 0)
    assert out.getpixel((0, 0)) == (0, 0, 0, 0) and out.getpixel((2, 3)) == (1, 1, 1, 1)


@pytest.mark.parametrize("mode", ["RGB", "P", "L", "LA"])
def test_other_modes_are_converted_first(smith, mode):
    img = picture((64, 64), (0, 0, 10, 10), mode=mode)
    out = smith._finalize(img, 32)
    assert out.mode == "RGBA" and out.size == (32, 32)
    if mode in ("RGB", "L"):  # every alpha 255: the crop test sees the full picture
        assert out.tobytes() == img.convert("RGBA").resize((32, 32), Image.LANCZOS).tobytes()


def test_a_finished_picture_comes_back_as_it_is(smith):
    img = picture((96, 96), (0, 0, 96, 96))
    assert smith._finalize(img) is img and smith._finalize(img, 96) is img


@pytest.mark.parametrize("px, edge", [(None, 96), (0, 96), ("", 96), (False, 96), (64.7, 64), ("64", 64),
                                      (True, 1), ([], 96), (-0.5, 0)])
def test_edge_length_conversion(smith, px, edge):
    img = picture((20, 20), (0, 0, 20, 20))
    out = smith._finalize(img, px)
    assert out.size == (edge, edge) if edge else out is img


@pytest.mark.parametrize("px, error", [("abc", ValueError), (object(), TypeError), ([1], TypeError),
                                       (float("nan"), ValueError), (float("inf"), OverflowError)])
def test_an_edge_length_that_does_not_convert_raises(smith, px, error):
    with pytest.raises(error) as info:
        smith._finalize(picture((4, 4)), px)
    assert native_entries(info.value) == [(FILE, f"{GLYPHSMITH}._finalize")]


def test_none_and_empty_pictures(smith):
    assert smith._finalize(None, 64) is None
    assert smith._finalize(Image.new("RGBA", (0, 5)), 64) is None


def test_an_error_returns_the_picture_as_far_as_it_got(smith, monkeypatch):
    img = picture((32, 48), (0, 0, 32, 48), mode="RGB")
    monkeypatch.setattr(Image.Image, "resize", lambda *a, **k: (_ for _ in ()).throw(MemoryError))
    out = smith._finalize(img, 16)
    assert out.mode == "RGBA" and out.size == (48, 48)  # converted and squared, not scaled
    assert smith._finalize("not a picture", 16) == "not a picture"


def test_an_error_in_the_crop_is_dropped(smith, monkeypatch):
    monkeypatch.setattr(Image.Image, "getbbox", lambda self: (0, 0, "x", 1))
    img = picture((256, 256), (0, 0, 10, 10))
    assert smith._finalize(img, 256) is img


def test_an_interrupt_passes(smith, monkeypatch):
    def interrupted(*args):
        raise KeyboardInterrupt
    monkeypatch.setattr(Image.Image, "getbbox", interrupted)
    with pytest.raises(KeyboardInterrupt) as info:
        smith._finalize(picture((4, 4)), 8)
    assert native_entries(info.value) == [(FILE, f"{GLYPHSMITH}._finalize")]


def test_the_generator_expressions_entries(smith, monkeypatch):
    class Interrupting(int):
        # `v >= edge` with an int v asks the subclass first, as `edge <= v`
        def __le__(self, other):
            if isinstance(other, float):
                return int(self) <= other
            raise KeyboardInterrupt
    monkeypatch.setattr(Image.Image, "getbbox", lambda self: (0, 0, Interrupting(10), Interrupting(10)))
    monkeypatch.setattr(Image.Image, "crop", lambda *a: pytest.fail("cropped"))
    with pytest.raises(KeyboardInterrupt) as info:
        smith._finalize(picture((256, 256)), 8)
    assert native_entries(info.value) == [(FILE, f"{GLYPHSMITH}._finalize"), (FILE, "genexpr")]


def test_png_bytes_hold_the_picture(smith, glyphsmith):
    img = picture((7, 5), (1, 1, 4, 3), fill=(10, 20, 30, 40))
    png = glyphsmith.Glyphsmith._image_to_png_bytes(img)
    assert png[:8] == b"\x89PNG\r\n\x1a\n" and smith._image_to_png_bytes(img) == png
    back = Image.open(io.BytesIO(png))
    assert back.format == "PNG" and back.convert("RGBA").tobytes() == img.tobytes()
    with pytest.raises(AttributeError):
        smith._image_to_png_bytes("not a picture")


def test_png_file_to_uri(smith, tmp_path):
    f = tmp_path / "a.png"
    f.write_bytes(b"\x00\xffnot checked")
    assert smith._png_file_to_uri(str(f)) == PREFIX + base64.b64encode(b"\x00\xffnot checked").decode()
    (tmp_path / "empty.png").write_bytes(b"")
    assert smith._png_file_to_uri(str(tmp_path / "empty.png")) == PREFIX
    for bad in (str(tmp_path / "missing.png"), str(tmp_path), None, 10**30, "a\0b"):
        assert smith._png_file_to_uri(bad) == ""
    assert type(smith)._png_file_to_uri(f) == smith._png_file_to_uri(str(f))


@pytest.mark.parametrize("kind", list(COLOURS) + ["other"])
@pytest.mark.parametrize("px", [96, 64, 10, 9, 5, 1])
def test_placeholders_pixel_by_pixel(smith, kind, px):
    uri = smith._fallback(kind, px)
    img = decode(uri)
    assert img.format == "PNG" and img.size == (px, px)
    img = img.convert("RGBA")
    r, g, b = COLOURS.get(kind, COLOURS["file"])
    pad, radius = px // 10, px // 6
    expected = Image.new("RGBA", (px, px), (0, 0, 0, 0))
    ImageDraw.Draw(expected).rounded_rectangle([pad, pad, px - pad, px - pad], radius=radius, fill=(r, g, b, 230))
    assert img.tobytes() == expected.tobytes()
    assert set(img.getdata()) <= {(0, 0, 0, 0), (r, g, b, 230)}  # no blending at the edges
    assert img.getpixel((px // 2, px // 2)) == (r, g, b, 230)
    if px >= 10:
        assert img.getpixel((pad - 1, px // 2)) == (0, 0, 0, 0) and img.getpixel((pad, px // 2))[3] == 230
    if px >= 6:
        assert img.getpixel((pad, pad)) == (0, 0, 0, 0)  # a rounded corner
    assert smith._fallback_cache == {(kind, px): uri}


def test_the_96_pixel_folder(smith):
    img = decode(smith._fallback("folder")).convert("RGBA")
    assert img.getpixel((9, 48)) == (79, 140, 255, 230) and img.getpixel((87, 48)) == (79, 140, 255, 230)
    assert img.getpixel((8, 48)) == (0, 0, 0, 0) and img.getpixel((88, 48)) == (0, 0, 0, 0)
    assert img.getpixel((9, 9)) == (0, 0, 0, 0) and img.getpixel((25, 9)) == (79, 140, 255, 230)
    assert list(smith._fallback_cache) == [("folder", 96)]


def test_placeholders_are_drawn_once_per_kind_and_size(smith, monkeypatch):
    drawn = []
    original = type(smith)._image_to_png_bytes
    smith._image_to_png_bytes = lambda img: drawn.append(img.size) or original(img)
    a = smith._fallback("file", 0)
    assert smith._fallback("file", 96) is a and smith._fallback("file", None) is a
    assert smith._fallback("file", 96.7) is a and smith._fallback("file", "96") is a
    other = smith._fallback("unknown")
    assert other == a and other is not a
    assert drawn == [(96, 96), (96, 96)]
    assert list(smith._fallback_cache) == [("file", 96), ("unknown", 96)]


@pytest.mark.parametrize("kind, px, error", [
    ([], 96, TypeError), ("file", "x", ValueError), ("file", -5, ValueError), ("file", object(), TypeError),
])
def test_placeholder_errors_pass(smith, kind, px, error):
    with pytest.raises(error) as info:
        smith._fallback(kind, px)
    assert native_entries(info.value)[0] == (FILE, f"{GLYPHSMITH}._fallback")
    assert smith._fallback_cache == {}


def test_the_edge_default_is_read_through_the_instance(smith):
    smith.ICON_PX = 20
    assert decode(smith._fallback("app")).size == (20, 20)
    assert smith._finalize(picture((5, 5), (0, 0, 5, 5))).size == (20, 20)


@pytest.mark.parametrize("call, message", [
    (lambda s: s._finalize(), "_finalize() takes at least 2 positional arguments (1 given)"),
    (lambda s: s._finalize(1, 2, 3), "_finalize() takes at most 3 positional arguments (4 given)"),
    (lambda s: s._image_to_png_bytes(), "_image_to_png_bytes() takes exactly 1 positional argument (0 given)"),
    (lambda s: s._png_file_to_uri(1, 2), "_png_file_to_uri() takes exactly 1 positional argument (2 given)"),
    (lambda s: s._fallback(px=3), "_fallback() takes at least 2 positional arguments (1 given)"),
])
def test_argument_errors(smith, call, message):
    assert_argument_error(lambda: call(smith), message)
