# Front door of the build. `make demo` and `make test` are the two commands
# a fresh clone needs; the other targets serve development.
BUILD ?= build
JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
LAUNCHER := $(shell command -v ccache >/dev/null 2>&1 && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_NOHASHDIR := 1

.PHONY: all test release demo bench python fuzz check-memory clean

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
	$(BUILD)/bench/bench/qvx_build_bench
	$(BUILD)/bench/bench/check/qvx_check_bench --work-dir=$(BUILD)/bench/check-work $(CHECK_BENCH_ARGS)
	PYTHONPATH=$(BUILD)/bench/python-package /usr/bin/python3 python/bench/bench_python.py \
	  --check-list $(BUILD)/bench/check-work/list.csv --qvx-tool $(BUILD)/bench/tools/qvx $(PY_BENCH_ARGS)

# The Python package, built in the tree (Release) for Debian's /usr/bin/python3:
# PYTHONPATH=$(BUILD)/python/python-package finds it. To install it instead:
#   /usr/bin/python3 -m pip install ./python --no-build-isolation --break-system-packages
python:
	cmake -S . -B $(BUILD)/python -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release -DQVX_BUILD_TESTS=OFF $(LAUNCHER)
	cmake --build $(BUILD)/python --target qvxconv_python -j $(JOBS)
	@echo "qvxconv: PYTHONPATH=$(BUILD)/python/python-package /usr/bin/python3"

# Every fuzz target for FUZZ_SECONDS seconds each (clang and libFuzzer).
FUZZ_SECONDS ?= 60
fuzz:
	tests/fuzz/run_fuzz.sh $(BUILD)/fuzz $(FUZZ_SECONDS)

# The test programs under valgrind's memcheck: no errors, no leaks.
check-memory:
	tests/run_valgrind.sh $(BUILD)/memcheck

clean:
	rm -rf $(BUILD)
