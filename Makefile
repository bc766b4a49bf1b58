# The README's two commands. Both install what a fresh Debian 12 machine lacks, then build.
#   make demo   run the demo against winsim
#   make test   every test, after the Windows cross-build and its check
PYTHON      := /usr/bin/python3.11
BUILD       := build
JOBS        := $(shell nproc)
DEB_PACKAGES := cmake g++ make python3.11 python3.11-dev python3-pil python3-pytest pybind11-dev
include mk/windows.mk
DEB_PACKAGES += $(WINDOWS_APT_PACKAGES)
# winsim's conformance suite runs its probes on Wine too (winsim/conformance/).
DEB_PACKAGES += wine wine64
# A second build of the same sources for CPython 3.12, where the machine has one, shows the
# modules' version warning.
PY312       := $(firstword $(wildcard /root/.pyenv/versions/3.12*/bin/python3.12))
RUN         := PYTHONPATH=$(CURDIR)/$(BUILD)/python:$(CURDIR)/winsim/python

.PHONY: demo test setup build build-py312 bench conformance conformance-table

# The Windows cross-build needs its compilers installed first.
windows: setup

demo: build
	$(RUN) $(PYTHON) demo/demo.py

test: build build-py312 windows-check
	$(PYTHON) -m pytest tests -q
	$(RUN) $(PYTHON) winsim/conformance/run.py

# The probes on Wine and on winsim, compared; -table also rewrites winsim/CONFORMANCE.md.
conformance: build
	$(RUN) $(PYTHON) winsim/conformance/run.py

conformance-table: build
	$(RUN) $(PYTHON) winsim/conformance/run.py --write

bench: build
	for b in bench/*.py; do $(RUN) $(PYTHON) $$b || exit 1; done

setup:
	@missing=""; for p in $(DEB_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  SUDO=$$( [ "$$(id -u)" -eq 0 ] || echo sudo ); \
	  $$SUDO apt-get update -q && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -q $$missing; \
	fi

build: setup
	cmake -S . -B $(BUILD) -DPython3_EXECUTABLE=$(PYTHON)
	cmake --build $(BUILD) -j$(JOBS)

build-py312: setup
ifneq ($(PY312),)
	cmake -S . -B $(BUILD)/py312 -DPython3_EXECUTABLE=$(PY312) -DZEVIZ_WITH_WINSIM=OFF
	cmake --build $(BUILD)/py312 -j$(JOBS)
else
	@echo "no CPython 3.12 here: the version-warning test will be skipped"
endif
