# glyphsmith on the stand-in system: the module, an instance over a fresh cache directory.
import pytest

import model.zeviz_model.glyphsmith as glyphsmith_module


@pytest.fixture
def glyphsmith():
    return glyphsmith_module


@pytest.fixture
def cache_dir(tmp_path):
    return tmp_path / "cache"


@pytest.fixture
def smith(desktop, cache_dir):
    return glyphsmith_module.Glyphsmith(str(cache_dir))
