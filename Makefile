# The README's two commands. Both install what a fresh Debian 12 machine lacks, then build.
#   make demo   run the demo against winsim
#   make test   every test, after the Windows cross-build and its check
PYTHON      := /usr/bin/python3.11
BUILD       := build
JOBS        := $(shell nproc)
DEB_PACKAGES := cmake g++ make python3.11 python3.11-dev python3-pil python3-pytest python3-hypothesis pybind11-dev
include mk/windows.mk
DEB_PACKAGES += $(WINDOWS_APT_PACKAGES)
# winsim's conformance suite runs its probes on Wine too (winsim/conformance/).
DEB_PACKAGES += wine wine64
# A second build of the same sources for CPython 3.12, where the machine has one, shows the
# modules' version warning.
PY312       := $(firstword $(wildcard /root/.pyenv/versions/3.12*/bin/python3.12))
RUN         := PYTHONPATH=$(CURDIR)/$(BUILD)/python:$(CURDIR)/winsim/python
# The leak tests run again on Debian's debug interpreter, where sys.gettotalrefcount() shows a
# reference counted wrongly, and so do the exits with daemon threads inside the modules, where its
# allocator checks the interpreter lock; its build has the modules and the probe only (winsim is
# the main build's).
DBG_PYTHON  := /usr/bin/python3.11d
DEB_PACKAGES += python3.11-dbg
DBG_RUN     := ZEVIZ_BUILD=$(CURDIR)/$(BUILD)/dbg WINSIM_LIBDIR=$(CURDIR)/$(BUILD)/winsim
# The whole suite runs again over modules and winsim built with AddressSanitizer and
# UndefinedBehaviorSanitizer. The interpreter is not instrumented, so libasan is preloaded, with
# libstdc++ (libasan alone aborts on the first C++ exception thrown); leak reports would be the
# interpreter's own allocations, kept to its exit.
SANITIZE    := -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
SANITIZED_RUN = ZEVIZ_BUILD=$(CURDIR)/$(BUILD)/sanitized ASAN_OPTIONS=detect_leaks=0 \
  UBSAN_OPTIONS=print_stacktrace=1 \
  LD_PRELOAD="$(shell g++ -print-file-name=libasan.so) $(shell g++ -print-file-name=libstdc++.so)"

.PHONY: demo test setup check-imports build build-py312 bench conformance conformance-table
.PHONY: build-dbg build-sanitized test-suite test-leaks-dbg test-sanitized test-conformance

# The Windows cross-build needs its compilers installed first.
windows: setup

demo: build
	$(RUN) $(PYTHON) demo/demo.py

# The builds one after the other (each uses JOBS), then the runs side by side, each one's output
# shown whole when it ends.
test: check-imports build build-py312 build-dbg build-sanitized windows-check
	$(MAKE) --no-print-directory -j$(JOBS) -O test-suite test-leaks-dbg test-sanitized test-conformance

# Every third-party module that tests, demo and benchmarks import must come from a package listed
# here: this machine keeps what was installed by hand, a new one has only these.
check-imports: setup
	$(PYTHON) mk/check_imports.py --packages "$(DEB_PACKAGES)" tests demo --also bench "$(BENCH_DEB_PACKAGES)"

test-suite:
	$(PYTHON) -m pytest tests -q

test-conformance:
	$(RUN) $(PYTHON) winsim/conformance/run.py

test-leaks-dbg:
	$(DBG_RUN) $(DBG_PYTHON) -m pytest -q -p no:cacheprovider tests/*/test_leaks.py tests/frame/test_interpreter_exit.py

test-sanitized:
	$(SANITIZED_RUN) $(PYTHON) -m pytest -q -p no:cacheprovider tests

# The probes on Wine and on winsim, compared; -table also rewrites winsim/CONFORMANCE.md.
conformance: build
	$(RUN) $(PYTHON) winsim/conformance/run.py

conformance-table: build
	$(RUN) $(PYTHON) winsim/conformance/run.py --write

# The benchmarks time the modules beside the same methods compiled by Cython: every
# bench/common/*_peer.py, built here with the interpreter's own compiler flags; only `make bench`
# installs cython3.
BENCH_DEB_PACKAGES := cython3 valgrind
BENCH_PEER  := $(BUILD)/bench-peer
bench: DEB_PACKAGES += $(BENCH_DEB_PACKAGES)
bench: build
	mkdir -p $(BENCH_PEER)
	for p in bench/common/*_peer.py; do n=$$(basename $$p .py); \
	  cython3 -3 -o $(BENCH_PEER)/$$n.c $$p && \
	  gcc -shared -fPIC $$($(PYTHON)-config --cflags) -o $(BENCH_PEER)/$$n$$($(PYTHON)-config --extension-suffix) \
	    $(BENCH_PEER)/$$n.c || exit 1; \
	done
	for b in bench/*.py; do ZEVIZ_BENCH_PEER=$(CURDIR)/$(BENCH_PEER) $(RUN) $(PYTHON) $$b || exit 1; done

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

build-dbg: setup
	cmake -S . -B $(BUILD)/dbg -DPython3_EXECUTABLE=$(DBG_PYTHON)
	cmake --build $(BUILD)/dbg -j$(JOBS) --target zeviz_modules zeviz_probe

build-sanitized: setup
	cmake -S . -B $(BUILD)/sanitized -DPython3_EXECUTABLE=$(PYTHON) "-DCMAKE_CXX_FLAGS=$(SANITIZE)"
	cmake --build $(BUILD)/sanitized -j$(JOBS)

build-py312: setup
ifneq ($(PY312),)
	cmake -S . -B $(BUILD)/py312 -DPython3_EXECUTABLE=$(PY312) -DZEVIZ_WITH_WINSIM=OFF
	cmake --build $(BUILD)/py312 -j$(JOBS)
else
	@echo "no CPython 3.12 here: the version-warning test will be skipped"
endif
