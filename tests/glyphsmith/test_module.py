# The glyphsmith module on the frame: its namespace and class, its argument errors, its one export,
# and the refusal to load without Pillow.
import base64
import builtins
import ctypes
import hashlib
import io
import os
import shutil
import threading
from ctypes import wintypes

import pytest
from PIL import Image, ImageDraw

from support import ON_WINSIM, assert_argument_error, exported_functions, run_python

GLYPHSMITH = "model.zeviz_model.glyphsmith"
FILE = "model/zeviz_model/glyphsmith"
ATTRIBUTES = {"CACHE_VERSION": "v4", "ICON_PX": 96, "SIZES": (48, 64, 96, 128, 192, 256), "SHGFI_ICON": 0x100,
              "SHGFI_LARGEICON": 0, "SHGFI_SYSICONINDEX": 0x4000, "FILE_ATTRIBUTE_NORMAL": 0x80,
              "DIB_RGB_COLORS": 0, "SHIL_JUMBO": 4, "ILD_TRANSPARENT": 1}


def test_namespace_holds_the_imports_and_the_class(glyphsmith):
    imported = {"os": os, "io": io, "base64": base64, "hashlib": hashlib, "threading": threading,
                "ctypes": ctypes, "wintypes": wintypes, "Image": Image, "ImageDraw": ImageDraw}
    for name, module in imported.items():
        assert getattr(glyphsmith, name) is module
    assert set(vars(glyphsmith)) == {"__name__", "__doc__", "__package__", "__loader__", "__spec__", "__file__",
                                     "__builtins__", "__test__", "Glyphsmith", *imported}
    assert glyphsmith.__builtins__ is builtins and glyphsmith.__test__ == {}


def test_class_attributes_then_methods_in_source_order(glyphsmith):
    cls = glyphsmith.Glyphsmith
    names = [n for n in vars(cls) if n not in ("__dict__", "__weakref__", "__doc__", "__module__")]
    assert names[:len(ATTRIBUTES)] == list(ATTRIBUTES)
    assert {n: getattr(cls, n) for n in ATTRIBUTES} == ATTRIBUTES
    methods = names[len(ATTRIBUTES):]
    order = ["__init__", "_define_structs", "_define_protos", "pick_size", "_com_init", "get_data_uri",
             "_extract_image", "_nonblank", "_extract_jumbo", "_extract_shgfi_large", "_extract_url_icon",
             "_extract_from_iconfile", "_hicon_to_image", "_read_dib", "_finalize", "_image_to_png_bytes",
             "_png_file_to_uri", "_fallback"]
    assert methods == [m for m in order if m in methods]
    assert methods[:5] == order[:5]
    for name in methods:
        method = getattr(cls, name)
        assert (method.__qualname__, method.__module__, method.__doc__) == (f"Glyphsmith.{name}", GLYPHSMITH, None)
        assert method.__code__.co_filename == FILE
    assert cls.__init__.__code__.co_varnames == ("self", "cache_dir")
    assert cls._define_structs.__code__.co_varnames == ("self", "GUID", "SHFILEINFOW", "ICONINFO", "BITMAP",
                                                         "BITMAPINFOHEADER", "BITMAPINFO")
    assert cls.pick_size.__code__.co_varnames == ("self", "needed", "s")


@pytest.mark.parametrize("call, message", [
    (lambda g: g.Glyphsmith(), "__init__() takes exactly 2 positional arguments (1 given)"),
    (lambda g: g.Glyphsmith("a", "b"), "__init__() takes exactly 2 positional arguments (3 given)"),
    (lambda g: g.Glyphsmith(cache="a"), "__init__() got an unexpected keyword argument 'cache'"),
    (lambda g: g.Glyphsmith.pick_size(), "pick_size() takes exactly 2 positional arguments (0 given)"),
    (lambda g: g.Glyphsmith.pick_size(None, 1, needed=2), "pick_size() got multiple values for keyword argument 'needed'"),
    (lambda g: g.Glyphsmith._com_init(None, None), "_com_init() takes exactly 1 positional argument (2 given)"),
    (lambda g: g.Glyphsmith._define_protos(), "_define_protos() takes exactly 1 positional argument (0 given)"),
])
def test_argument_errors(glyphsmith, call, message):
    assert_argument_error(lambda: call(glyphsmith), message, f"{GLYPHSMITH}.Glyphsmith", FILE)


def test_every_parameter_by_keyword(glyphsmith, tmp_path, desktop):
    smith = glyphsmith.Glyphsmith(cache_dir=str(tmp_path))
    assert glyphsmith.Glyphsmith.pick_size(self=smith, needed=50) == 64


@pytest.mark.skipif(not shutil.which("nm"), reason="needs nm")
def test_the_library_exports_only_its_entry(glyphsmith):
    assert exported_functions(glyphsmith.__file__) == ["PyInit_glyphsmith"]


@pytest.mark.parametrize("blocked", ["PIL", "PIL.Image", "PIL.ImageDraw"])
def test_without_pillow_the_module_does_not_load(blocked):
    result = run_python(f"""
        import traceback
        sys.modules[{blocked!r}] = None   # the import system then finds no such module
        try:
            import model.zeviz_model.glyphsmith
        except ImportError as error:
            print(type(error).__name__, error.name)
            print([f.name for f in traceback.extract_tb(error.__traceback__) if f.filename == {FILE!r}])
        print({GLYPHSMITH!r} in sys.modules)
    """, paths=ON_WINSIM)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split("\n")[:3] == [f"ModuleNotFoundError {blocked}", f"['init {GLYPHSMITH}']", "False"]


def test_a_later_import_with_pillow_succeeds():
    result = run_python(f"""
        import PIL.ImageDraw as real
        sys.modules["PIL.ImageDraw"] = None
        try:
            import model.zeviz_model.glyphsmith
        except ImportError:
            pass
        sys.modules["PIL.ImageDraw"] = real
        import model.zeviz_model.glyphsmith as g
        print(g.ImageDraw is real, hasattr(g, "Glyphsmith"))
    """, paths=ON_WINSIM)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["True", "True"]
