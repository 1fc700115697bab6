# Front door of the build. `make demo` and `make test` are the two commands
# a fresh clone needs; the other targets serve development.
BUILD ?= build
JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
LAUNCHER := $(shell command -v ccache >/dev/null 2>&1 && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_NOHASHDIR := 1

.PHONY: all test release demo bench fuzz check-memory clean

all: test

# Every test, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test:
	cmake -S . -B $(BUILD)/test -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug -DQVX_SANITIZE=ON $(LAUNCHER)
	cmake --build $(BUILD)/test -j $(JOBS)
	cd $(BUILD)/test && ctest --output-on-failure -j $(JOBS)

release:
	cmake -S . -B $(BUILD)/release -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release -DQVX_BUILD_TESTS=OFF $(LAUNCHER)
	cmake --build $(BUILD)/release -j $(JOBS)

# Builds everything in release mode, an index of the bundled data, and answers
# a few lookups of every kind.
demo: release
	tools/demo.sh $(BUILD)/release

# The benchmark against SQLite and an in-memory baseline (Release build),
# then the whole `qvx build` process against the sqlite3 shell's import.
bench:
	cmake -S . -B $(BUILD)/bench -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release -DQVX_BUILD_TESTS=OFF -DQVX_BUILD_BENCH=ON $(LAUNCHER)
	cmake --build $(BUILD)/bench -j $(JOBS)
	$(BUILD)/bench/bench/qvx_bench $(BENCH_ARGS)
	$(BUILD)/bench/bench/check/qvx_check_bench $(CHECK_BENCH_ARGS)
	$(BUILD)/bench/bench/qvx_build_bench

# Every fuzz target for FUZZ_SECONDS seconds each (clang and libFuzzer).
FUZZ_SECONDS ?= 60
fuzz:
	tests/fuzz/run_fuzz.sh $(BUILD)/fuzz $(FUZZ_SECONDS)

# The test programs under valgrind's memcheck: no errors, no leaks.
check-memory:
	tests/run_valgrind.sh $(BUILD)/memcheck

clean:
	rm -rf $(BUILD)
