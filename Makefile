# Two commands for people: `make run` and `make test`. The rest serves them.
SHELL := /bin/bash
BUILD      ?= build
TEST_BUILD ?= build-test
JOBS       ?= $(shell nproc)

PACKAGE_BUILD ?= build-package
PREFIX ?= /usr/local

BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300

.PHONY: run test deps deps-package deps-test build build-test build-fuzz install package package-test bench fuzz clean

# What each use needs: `make run` installs only what building and running need.
deps:
	@scripts/install-deps.sh run
deps-package:
	@scripts/install-deps.sh package
deps-test:
	@scripts/install-deps.sh test

# The program and its manual page, made from the program's --help.
PROGRAM_TARGETS = ilvane ilvane-manpage

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAM_TARGETS) -- --no-print-directory

# Without a display there is nothing to show the program on: that is said before anything is built.
run:
ifeq ($(strip $(DISPLAY)$(WAYLAND_DISPLAY)),)
	$(error Ilvane needs a graphical display and none was found (DISPLAY is not set); on a machine without one, try: xvfb-run make run)
endif
	@$(MAKE) --no-print-directory build
	@scripts/run.sh $(BUILD)/app/ilvane

# The benchmarks are built with the tests, so that a change that breaks them is seen at once.
build-test: deps-test
	@cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DILVANE_SANITIZE=ON -DILVANE_WERROR=ON -DILVANE_BENCH=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)

build-fuzz: deps-test
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DILVANE_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

test: build-test build-fuzz
	@scripts/test-session.sh scripts/run-tests.sh $(TEST_BUILD) $(FUZZ_BUILD)
	@$(MAKE) --no-print-directory package-test

# The program, its manual page, desktop entry, icons, metadata and sample skins under PREFIX (DESTDIR
# honoured).
install: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAM_TARGETS) -- --no-print-directory
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD)

# The Debian package, $(PACKAGE_BUILD)/ilvane_<version>_<arch>.deb: a release build with the flags Debian
# builds its own packages with (fortified functions, stack protector, PIE, relro and bind-now), passed on
# every configure, since CMake reads CXXFLAGS and LDFLAGS only into a new build folder.
DEBIAN_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package: deps-package
	@cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DILVANE_TESTS=OFF \
	  -DCMAKE_CXX_FLAGS="$$($(DEBIAN_FLAGS) CPPFLAGS) $$($(DEBIAN_FLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEBIAN_FLAGS) LDFLAGS)" >/dev/null
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS) --target $(PROGRAM_TARGETS) -- --no-print-directory
	@rm -f $(PACKAGE_BUILD)/ilvane_*.deb
	@cd $(PACKAGE_BUILD) && cpack -G DEB >/dev/null && ls -1 $(CURDIR)/$(PACKAGE_BUILD)/ilvane_*.deb

# Debian's checks of the package (lintian, hardening), then the package installed, started and removed for
# real (as root; skipped otherwise).
package-test: package deps-test
	@scripts/package-check.sh $(PACKAGE_BUILD)
	@scripts/test-session.sh scripts/package-test.sh $(PACKAGE_BUILD)

# Every benchmark and whole-process measurement, figures printed.
bench: deps-test
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DILVANE_TESTS=OFF -DILVANE_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@scripts/test-session.sh bench/run-all.sh $(BENCH_BUILD)

# Each fuzz target for FUZZ_SECONDS, its findings and new inputs kept under $(FUZZ_BUILD)/work-<target>.
fuzz: build-fuzz
	@for target in $(FUZZ_BUILD)/fuzz/fuzz_*; do \
	  [ -f "$$target" ] && [ -x "$$target" ] || continue; name=$$(basename $$target); \
	  echo "== $$name ($(FUZZ_SECONDS) s)"; \
	  FUZZ_WORK=$(FUZZ_BUILD)/work-$$name fuzz/run-fuzzer.sh $$target fuzz/corpus/$${name#fuzz_} $(FUZZ_SECONDS) || exit 1; \
	done

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(PACKAGE_BUILD) build-bench build-fuzz
