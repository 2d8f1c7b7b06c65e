# Orvanta: `make run` installs what is missing, builds and starts the program; `make test` builds with
# sanitizers and runs every test; `make bench` builds optimised and runs the benchmarks; `make fuzz` builds the
# libFuzzer programs with clang and runs each for FUZZ_SECONDS of CPU time (FUZZ_TARGETS: a subset).
JOBS   ?= $(shell nproc)
# Paths inside the tree are hashed relative to it, so another clone or worktree reuses the cache.
export CCACHE_BASEDIR ?= $(CURDIR)
# Precompiled headers stay cacheable.
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
GEN    := -G Ninja
CCACHE := $(shell command -v ccache 2>/dev/null)
LAUNCH := $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache,)

REL_DIR  := build/release
TEST_DIR := build/test
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
TSAN_DIR := build/tsan

.PHONY: deps run build test tsan standalone bench screenshots fuzz clean

deps:
	@scripts/install-deps

$(REL_DIR)/build.ninja: | deps
	cmake -S . -B $(REL_DIR) $(GEN) $(LAUNCH) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_TESTS=OFF -DORVANTA_BENCH=ON

# Line tables only (-g1): sanitizer reports keep file and line, and the objects and headers stay small; gold
# links the sanitized test programs in about two thirds of the time.
$(TEST_DIR)/build.ninja: | deps
	cmake -S . -B $(TEST_DIR) $(GEN) $(LAUNCH) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold -DORVANTA_SANITIZE=ON -DORVANTA_WERROR=ON -DORVANTA_TESTS=ON

# The sound library's threads under ThreadSanitizer: that library and its tests only.
$(TSAN_DIR)/build.ninja: | deps
	cmake -S . -B $(TSAN_DIR) $(GEN) $(LAUNCH) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_TSAN=ON -DORVANTA_WERROR=ON -DORVANTA_TESTS=ON

build: deps $(REL_DIR)/build.ninja
	cmake --build $(REL_DIR) -j $(JOBS)

run: build
	$(REL_DIR)/src/app/orvanta

define run_tsan
	cmake --build $(TSAN_DIR) -j $(JOBS) --target orvanta_soundlib_tests
	cd $(TSAN_DIR) && ctest --output-on-failure -j $$(( 4 * $(JOBS) )) --timeout 600 -R '^soundlib\.'
endef

# One computing suite per processor; the few that wait on servers run beside them (tests/CMakeLists.txt).
# The sound library's suites also run under ThreadSanitizer (its own small build, about a CPU-minute) when
# more than two processors share the work; on two, `make tsan` runs that pass on its own, so `make test`
# stays within its time.
test: deps $(TEST_DIR)/build.ninja
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $$(( 4 * $(JOBS) + 3 )) --timeout 600
	@if [ $(JOBS) -gt 2 ]; then $(MAKE) --no-print-directory tsan standalone JOBS=$(JOBS); \
	else echo "ThreadSanitizer pass and standalone check left out on $(JOBS) processors: run make tsan standalone"; fi

tsan: deps $(TSAN_DIR)/build.ninja
	$(run_tsan)

# Every source file compiled on its own, outside its unity batch and without the precompiled header (syntax
# only): a missing include fails here rather than hiding behind the file before it.
standalone: deps $(TEST_DIR)/build.ninja
	cmake --build $(TEST_DIR) -j $(JOBS)
	scripts/check-standalone $(TEST_DIR) $(JOBS)

# Pictures of the controls (not tests) under build/test/screenshots/.
screenshots: deps $(TEST_DIR)/build.ninja
	cmake --build $(TEST_DIR) -j $(JOBS) --target screenshots

$(FUZZ_DIR)/build.ninja: | deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) $(GEN) $(LAUNCH) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_FUZZ=ON -DORVANTA_TESTS=OFF

fuzz: deps $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_all
	fuzz/run $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

bench: build
	bench/run-all $(REL_DIR)

clean:
	rm -rf build
