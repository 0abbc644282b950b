# The two entry points: `make run` and `make test`. Both install what is
# missing, configure and build first.

BUILD ?= build
FUZZ_BUILD ?= build-fuzz
TSAN_BUILD ?= build-tsan
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30
CMAKE_FLAGS ?=

.PHONY: deps configure build test unit fuzz sanitize run bench clean

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

unit: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/fuzz.sh $(FUZZ_BUILD)

# The tests of the modules below the window again, under AddressSanitizer
# with UndefinedBehaviorSanitizer (in the fuzz targets' tree) and under
# ThreadSanitizer.
sanitize: deps
	JOBS=$(JOBS) ASAN_BUILD=$(FUZZ_BUILD) TSAN_BUILD=$(TSAN_BUILD) bash scripts/sanitize.sh all

test: unit fuzz

bench: build
	bash scripts/bench.sh $(BUILD)

run: build
	bash scripts/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(TSAN_BUILD)
