# Two commands for people: `make run` and `make test`. The rest serves them.
SHELL := /bin/bash
BUILD      ?= build
TEST_BUILD ?= build-test
JOBS       ?= $(shell nproc)

BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300

.PHONY: run test deps build build-test build-fuzz bench fuzz clean

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target ilvane -- --no-print-directory

# Without a display there is nothing to show the program on: that is said before anything is built.
run:
ifeq ($(strip $(DISPLAY)$(WAYLAND_DISPLAY)),)
	$(error Ilvane needs a graphical display and none was found (DISPLAY is not set); on a machine without one, try: xvfb-run make run)
endif
	@$(MAKE) --no-print-directory build
	@scripts/run.sh $(BUILD)/app/ilvane

build-test: deps
	@cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DILVANE_SANITIZE=ON -DILVANE_WERROR=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)

build-fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DILVANE_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

test: build-test build-fuzz
	@scripts/test-session.sh scripts/run-tests.sh $(TEST_BUILD) $(FUZZ_BUILD)

# Every benchmark and whole-process measurement, figures printed.
bench: deps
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
	rm -rf $(BUILD) $(TEST_BUILD) build-bench build-fuzz
