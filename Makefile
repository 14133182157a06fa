# Two commands for people: `make run` and `make test`. The rest serves them.
SHELL := /bin/bash
BUILD      ?= build
TEST_BUILD ?= build-test
JOBS       ?= $(shell nproc)

.PHONY: run test deps build build-test bench fuzz clean

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target ilvane

run: build
	@scripts/run.sh $(BUILD)/app/ilvane

build-test: deps
	@cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DILVANE_SANITIZE=ON -DILVANE_WERROR=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)

test: build-test
	@scripts/test-session.sh scripts/run-tests.sh $(TEST_BUILD)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) build-bench build-fuzz
