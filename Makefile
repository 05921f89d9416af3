# Each target installs what it needs, then hands over to CMake. WERROR=ON turns warnings into errors.
JOBS ?= $(shell nproc)
SOURCES = $(shell find $(wildcard bench examples fuzz include platform src tests) -name '*.h' -o -name '*.cpp')

.PHONY: example test format check-format lint packages clean

example: packages
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target vexadil_example
	build/release/examples/vexadil_example $(ARGS)

test: test-release test-sanitize

test-%: packages
	cmake --preset $*
	cmake --build --preset $* -j $(JOBS)
	ctest --preset $* -j $(JOBS)

format:
	@tools/need-packages clang-format
	@clang-format -i $(SOURCES)

check-format:
	@tools/need-packages clang-format
	@clang-format --dry-run --Werror $(SOURCES)

lint: packages
	@tools/need-packages clang-tidy
	cmake --preset release
	find platform src examples -name '*.cpp' | xargs -P $(JOBS) -n 4 clang-tidy --quiet -p build/release \
	    --extra-arg=-Wno-unknown-warning-option --extra-arg=-Qunused-arguments

packages:
	@tools/need-packages g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev

clean:
	rm -rf build
