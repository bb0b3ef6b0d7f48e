# The two set-up commands: `make demo` runs the main program, `make test`
# builds everything and runs every test. Both install missing system packages first.
BUILD ?= build
JOBS ?= 2
BUILD_TYPE ?= RelWithDebInfo

.PHONY: all setup configure build demo test bench clean

all: build

setup:
	@scripts/setup-deps.sh

# ccache, where the machine has it, keeps rebuilds of an unchanged file free.
CCACHE := $(shell command -v ccache 2>/dev/null)
LAUNCHER := $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE),)

configure:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(LAUNCHER) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the demo program and the libraries it needs: no test or benchmark.
demo: setup configure
	@cmake --build $(BUILD) -j $(JOBS) --target vexdraw
	$(BUILD)/bin/vexdraw

test: setup build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: setup build
	@for b in $(BUILD)/bin/*_bench; do [ -x "$$b" ] && "$$b" || true; done

clean:
	rm -rf $(BUILD)

# Builds everything with clang under AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer in its own folder and runs every test there; any
# report fails its test. No suppressions: a report is fixed where it arises.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_ENV = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:print_stacktrace=1 \
               UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: check-sanitize
check-sanitize: setup
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
	       -DVX_SANITIZE=ON -DVX_BUILD_BENCH=OFF > /dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	$(SANITIZE_ENV) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# Builds the libFuzzer harnesses of fuzz/ with clang (address and undefined
# sanitizers) in their own folder; scripts/run-fuzz.sh runs one of them.
FUZZ_BUILD ?= build-fuzz

.PHONY: fuzz
fuzz: setup
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	       -DVX_FUZZ=ON -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCH=OFF > /dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all
	@echo "Harnesses in $(FUZZ_BUILD)/bin: $$(cd $(FUZZ_BUILD)/bin && ls *_fuzz | tr '\n' ' ')"
	@echo "Run one (one at a time), e.g.: scripts/run-fuzz.sh emf_fuzz 600"
