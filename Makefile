# Front door of the build. `make demo` and `make test` are the two commands
# a fresh clone needs; the other targets serve development.
BUILD ?= build
JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
LAUNCHER := $(shell command -v ccache >/dev/null 2>&1 && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_NOHASHDIR := 1

.PHONY: all test demo bench fuzz check-memory format clean

all: test

# Every test, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test:
	cmake -S . -B $(BUILD)/test -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug -DQVX_SANITIZE=ON $(LAUNCHER)
	cmake --build $(BUILD)/test -j $(JOBS)
	cd $(BUILD)/test && ctest --output-on-failure -j $(JOBS)

release:
	cmake -S . -B $(BUILD)/release -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release -DQVX_BUILD_TESTS=OFF $(LAUNCHER)
	cmake --build $(BUILD)/release -j $(JOBS)

demo: release
	@if [ -x tools/demo.sh ]; then tools/demo.sh $(BUILD)/release; \
	else echo "The demo arrives with the qvx tool."; fi

clean:
	rm -rf $(BUILD)
