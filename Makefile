# Front door of the build. `make demo` and `make test` are the two commands
# a fresh clone needs: each first installs the Debian packages it lacks
# (scripts/packages.sh). The other targets serve development.
#
# Every target builds in a folder of its own under $(BUILD), none of them
# build/release, the folder of the README's install commands. A folder that is
# already configured keeps the generator it was configured with.
BUILD ?= build
JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
LAUNCHER := $(shell command -v ccache >/dev/null 2>&1 && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_NOHASHDIR := 1
# Paths relative to the clone, so each build folder hits what another compiled.
export CCACHE_BASEDIR ?= $(CURDIR)

# configure FOLDER, ARGS: cmake -S . -B FOLDER with the generator chosen
# above, unless FOLDER was configured before.
configure = cmake -S . -B $(1) $(if $(wildcard $(1)/CMakeCache.txt),,-G "$(GENERATOR)") $(LAUNCHER) $(2)

# The sanitizer build of `make test` and `make check`.
TEST_FLAGS := -DCMAKE_BUILD_TYPE=Debug -DQVX_SANITIZE=ON -DQVX_WERROR=ON -DQVX_BUILD_PYTHON=ON

.PHONY: all test check release-test demo release bench python fuzz check-memory format check-format \
        packages-demo packages-test clean

all: test

packages-demo:
	scripts/packages.sh ensure demo
packages-test:
	scripts/packages.sh ensure test

# The full gate: every test under AddressSanitizer and UndefinedBehaviorSanitizer,
# the fuzz smoke run and the format check.
test: packages-test
	$(call configure,$(BUILD)/test,$(TEST_FLAGS))
	cmake --build $(BUILD)/test -j $(JOBS)
	cd $(BUILD)/test && ctest --output-on-failure -j $(JOBS)

# The quick loop: the same build as `make test`, its tests without the fuzz
# smoke run, the Release builds and the consumer projects.
check: packages-test
	$(call configure,$(BUILD)/test,$(TEST_FLAGS))
	cmake --build $(BUILD)/test -j $(JOBS)
	cd $(BUILD)/test && ctest --output-on-failure -j $(JOBS) -LE slow

# Release builds with the tests on, one with g++ and one with clang: the
# optimisers' warnings (as errors) and the tests against optimised code. The
# slow tests (fuzz smoke, consumer projects) are the sanitizer build's.
RELEASE_TEST_FLAGS := -DCMAKE_BUILD_TYPE=Release -DQVX_WERROR=ON -DQVX_BUILD_BENCH=ON -DQVX_BUILD_PYTHON=ON
release-test: packages-test
	$(call configure,$(BUILD)/release-gcc,$(RELEASE_TEST_FLAGS) -DCMAKE_CXX_COMPILER=g++)
	cmake --build $(BUILD)/release-gcc -j $(JOBS)
	cd $(BUILD)/release-gcc && ctest --output-on-failure -j $(JOBS) -LE slow
	$(call configure,$(BUILD)/release-clang,$(RELEASE_TEST_FLAGS) -DCMAKE_CXX_COMPILER=clang++)
	cmake --build $(BUILD)/release-clang -j $(JOBS)
	cd $(BUILD)/release-clang && ctest --output-on-failure -j $(JOBS) -LE slow

# The library, the tool, its manual page and the default index: no tests, no
# Python package.
release:
	$(call configure,$(BUILD)/demo,-DCMAKE_BUILD_TYPE=Release -DQVX_BUILD_TESTS=OFF -DQVX_BUILD_PYTHON=OFF -DQVX_WERROR=ON)
	cmake --build $(BUILD)/demo -j $(JOBS)

# Builds everything in release mode, an index of the bundled data, and answers
# a few lookups of every kind.
demo: packages-demo
	$(MAKE) release
	scripts/demo.sh $(BUILD)/demo

# The benchmark against SQLite and an in-memory baseline (Release build),
# then the whole `qvx build` process against the sqlite3 shell's import, then
# the geography queries (radius, nearest) against a plain scan, SQLite's
# R*Tree and the npm `zipcodes` package, on the positions of GEO_BENCH_DATA,
# the web service against nginx and Node, and the Python package's lookups,
# checks and whole columns.
GEO_BENCH_DATA ?= data/us-zipcodes.csv
bench: packages-test
	$(call configure,$(BUILD)/bench,-DCMAKE_BUILD_TYPE=Release -DQVX_BUILD_TESTS=OFF -DQVX_BUILD_BENCH=ON -DQVX_BUILD_PYTHON=ON -DQVX_WERROR=ON)
	cmake --build $(BUILD)/bench -j $(JOBS)
	$(BUILD)/bench/bench/qvx_bench $(BENCH_ARGS)
	$(BUILD)/bench/bench/qvx_build_bench $(BUILD_BENCH_ARGS)
	$(BUILD)/bench/bench/check/qvx_check_bench --work-dir=$(BUILD)/bench/check-work $(CHECK_BENCH_ARGS)
	PYTHONPATH=$(BUILD)/bench/python-package /usr/bin/python3 python/bench/bench_python.py \
	  --check-list $(BUILD)/bench/check-work/list.csv --qvx-tool $(BUILD)/bench/tools/qvx $(PY_BENCH_ARGS)
	npm install --silent --no-audit --no-fund --prefix $(BUILD)/bench/geo-npm zipcodes@8.0.0 \
	  || echo "bench: npm could not install zipcodes; the geography table leaves its column empty"
	$(BUILD)/bench/bench/geo/qvx_geo_bench --data=$(GEO_BENCH_DATA) --work-dir=$(BUILD)/bench/geo-work \
	  --zipcodes-package=$(BUILD)/bench/geo-npm/node_modules/zipcodes $(GEO_BENCH_ARGS)
	/usr/bin/python3 bench/serve/serve_bench.py --qvx $(BUILD)/bench/tools/qvx \
	  --index $(BUILD)/bench/tools/us-zipcodes.qvx --data data/us-zipcodes.csv \
	  --work $(BUILD)/bench/serve-work $(SERVE_BENCH_ARGS)
	/usr/bin/python3 bench/serve/serve_endurance.py --qvx $(BUILD)/bench/tools/qvx \
	  --index $(BUILD)/bench/tools/us-zipcodes.qvx --data data/us-zipcodes.csv \
	  --work $(BUILD)/bench/serve-endurance $(SERVE_ENDURANCE_ARGS)
	PYTHONPATH=$(BUILD)/bench/python-package /usr/bin/python3 python/bench/bench_columns.py $(PY_COLUMNS_BENCH_ARGS)

# The Python package, built in the tree (Release) for Debian's /usr/bin/python3:
# PYTHONPATH=$(BUILD)/python/python-package finds it. To install it instead:
#   /usr/bin/python3 -m pip install ./python --no-build-isolation --break-system-packages
python: packages-test
	$(call configure,$(BUILD)/python,-DCMAKE_BUILD_TYPE=Release -DQVX_BUILD_TESTS=OFF -DQVX_BUILD_PYTHON=ON -DQVX_WERROR=ON)
	cmake --build $(BUILD)/python --target qvxconv_python -j $(JOBS)
	@echo "qvxconv: PYTHONPATH=$(BUILD)/python/python-package /usr/bin/python3"

# Every fuzz target for FUZZ_SECONDS seconds each (clang and libFuzzer).
FUZZ_SECONDS ?= 60
fuzz: packages-test
	tests/fuzz/run_fuzz.sh $(BUILD)/fuzz $(FUZZ_SECONDS)

# The test programs under valgrind's memcheck: no errors, no leaks.
check-memory: packages-test
	tests/run_valgrind.sh $(BUILD)/memcheck

# The house style: `make format` rewrites the C++ files in place,
# `make check-format` lists the files that differ from it.
format:
	scripts/format.sh fix
check-format:
	scripts/format.sh check

clean:
	rm -rf $(BUILD)
