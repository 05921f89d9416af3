# Each target installs what it needs, then hands over to CMake. WERROR=ON turns warnings into errors.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 600
PREFIX ?= /usr/local
SOURCES = $(shell find $(wildcard bench examples fuzz include platform src tests) -name '*.h' -o -name '*.cpp')

.PHONY: example test bench compare fuzz install check-install format check-format lint packages clean

example: packages
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target vexadil_example
	build/release/examples/vexadil_example $(ARGS)

test: test-release test-sanitize

test-%: packages
	cmake --preset $*
	cmake --build --preset $* -j $(JOBS)
	ctest --preset $* -j $(JOBS)

bench: packages
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target vexadil_bench
	build/release/bench/vexadil_bench $(ARGS)

# The benchmark beside the peer libraries, ROUNDS times on one processor; the first run installs the peers' packages.
ROUNDS ?= 3
compare: packages
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target vexadil_bench
	bench/peers/compare build/release/bench/vexadil_bench $(ROUNDS)

# The libraries and their headers alone, in a tree of their own: no tests, no benchmark, none of their packages.
install:
	@tools/need-packages g++ cmake ninja-build
	cmake --preset release -B build/install -DVEXADIL_BUILD_TESTS=OFF
	cmake --build build/install -j $(JOBS)
	cmake --install build/install --prefix $(PREFIX)

# The three programs run side by side. What they find is left in build/fuzz/findings, with named stacks.
fuzz: packages
	@tools/need-packages clang libclang-rt-dev llvm
	cmake --preset fuzz
	cmake --build build/fuzz -j $(JOBS)
	$(MAKE) -j 3 fuzz-text fuzz-document fuzz-calls

# Long inputs from the start: the default grows them too slowly to reach them in a bounded run.
FUZZ_MAX_LEN = 8192
fuzz-document: FUZZ_MAX_LEN = 131072

SYMBOLIZER = $(shell command -v llvm-symbolizer)
SYMBOLIZE = $(if $(SYMBOLIZER),ASAN_SYMBOLIZER_PATH=$(SYMBOLIZER) UBSAN_SYMBOLIZER_PATH=$(SYMBOLIZER))

fuzz-%:
	mkdir -p build/fuzz/corpus/$* build/fuzz/findings
	$(SYMBOLIZE) build/fuzz/fuzz/fuzz_$* -max_total_time=$(FUZZ_SECONDS) -timeout=25 -malloc_limit_mb=256 -print_final_stats=1 \
	    -max_len=$(FUZZ_MAX_LEN) -len_control=5 \
	    -artifact_prefix=build/fuzz/findings/$*- $(addprefix -dict=,$(wildcard fuzz/$*.dict)) \
	    build/fuzz/corpus/$* fuzz/corpus/$*

check-install: packages
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	JOBS=$(JOBS) tools/check-install build/release

format:
	@tools/need-packages clang-format
	@clang-format -i $(SOURCES)

check-format:
	@tools/need-packages clang-format
	@clang-format --dry-run --Werror $(SOURCES)

# In a tree of its own, since clang-tidy does not take all of g++'s flags.
lint: packages
	@tools/need-packages clang clang-tidy
	cmake --preset release -B build/lint -DCMAKE_CXX_COMPILER=clang++
	find platform src examples -name '*.cpp' | xargs -P $(JOBS) -n 4 clang-tidy --quiet -p build/lint

packages:
	@tools/need-packages g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev locales

clean:
	rm -rf build
