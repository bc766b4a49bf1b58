# Cross-build of the extension modules for 64-bit Windows with mingw-w64, and a check of the
# shape of the .pyd files, which cannot be loaded on this machine. Included by the root Makefile.
#   make windows         configure build/windows with cmake/toolchain-mingw64.cmake and build
#                        Release, with the .pyd files stripped
#   make windows-check   build, then check the checker and every .pyd that was built (against
#                        the official python311.dll's exports as well)

WINDOWS_ROOT := $(abspath $(dir $(lastword $(MAKEFILE_LIST)))..)
WINDOWS_BUILD_DIR ?= $(WINDOWS_ROOT)/build/windows
WINDOWS_PYTHON ?= /usr/bin/python3.11
WINDOWS_APT_PACKAGES := g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 mingw-w64-tools
WINDOWS_CXX := x86_64-w64-mingw32-g++-posix
WINDOWS_OBJDUMP := x86_64-w64-mingw32-objdump
WINDOWS_JOBS ?= $(shell nproc)
WINDOWS_PACKAGE_DIR = $(WINDOWS_BUILD_DIR)/python/model/zeviz_model

.PHONY: windows windows-check

windows:
	@command -v $(WINDOWS_CXX) >/dev/null || \
	  { echo "windows: $(WINDOWS_CXX) not found; apt-get install $(WINDOWS_APT_PACKAGES)" >&2; exit 1; }
	cmake -S $(WINDOWS_ROOT) -B $(WINDOWS_BUILD_DIR) \
	  -DCMAKE_TOOLCHAIN_FILE=$(WINDOWS_ROOT)/cmake/toolchain-mingw64.cmake \
	  -DPython3_EXECUTABLE=$(WINDOWS_PYTHON) -DZEVIZ_WITH_WINSIM=OFF -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WINDOWS_BUILD_DIR) --parallel $(WINDOWS_JOBS)

# The .pyd list is left to the shell so that it is read after the build; with none built the
# pattern stays unexpanded and the check fails on it.
windows-check: windows
	$(WINDOWS_PYTHON) $(WINDOWS_ROOT)/cmake/windows/test_check_pyd.py
	$(WINDOWS_PYTHON) $(WINDOWS_ROOT)/cmake/windows/check_pyd.py --objdump $(WINDOWS_OBJDUMP) \
	  --exports $(WINDOWS_ROOT)/cmake/windows/python311-exports.txt \
	  $(WINDOWS_PACKAGE_DIR)/*.pyd
