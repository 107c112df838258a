# Wraps CMake: `make test` and `make run` set up a fresh Debian machine, build and go.
JOBS ?= $(shell nproc)
GENERATOR := -G Ninja
XVFB := xvfb-run -a -s "-screen 0 1280x1024x24"

.PHONY: all deps deps-fuzz test build-test test-sanitized test-release build-test-release run build-release bench fuzz build-fuzz clean

all: build-release

# Checks what is installed (quick when nothing is missing) and installs what is missing.
deps:
	@bash scripts/install-deps.sh

deps-fuzz:
	@bash scripts/install-deps.sh fuzz

# A build folder is configured once, when it has no build.ninja yet (or this Makefile changed);
# after that CMake configures again by itself when its inputs change.
build/test/build.ninja: Makefile | deps
	cmake -S . -B build/test $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	  -DKORV_SANITIZE=ON -DKORV_TESTS=ON -DKORV_BENCH=OFF

build-test: build/test/build.ninja
	cmake --build build/test -j $(JOBS)

# Every test, in the sanitizer build and in the optimised build: a test must pass in both.
test: test-sanitized test-release

test-sanitized: build-test
	$(XVFB) ctest --test-dir build/test --output-on-failure --timeout 900 -j $(JOBS)

# The same tests optimised and without sanitizers.
build/test-release/build.ninja: Makefile | deps
	cmake -S . -B build/test-release $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKORV_SANITIZE=OFF -DKORV_TESTS=ON -DKORV_BENCH=OFF

build-test-release: build/test-release/build.ninja
	cmake --build build/test-release -j $(JOBS)

test-release: build-test-release
	$(XVFB) ctest --test-dir build/test-release --output-on-failure --timeout 900 -j $(JOBS)

# The release folder holds the benchmarks too; `make run` builds only tansel and its content.
build/release/build.ninja: Makefile | deps
	cmake -S . -B build/release $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DKORV_TESTS=OFF -DKORV_BENCH=ON

build-release: build/release/build.ninja
	cmake --build build/release -j $(JOBS)

run: build/release/build.ninja
	cmake --build build/release -j $(JOBS) --target tansel korv_content
	mkdir -p build/release/run
	cd build/release/run && ../tansel

# Every benchmark, with the reference bunnymark of bench/love-bunnymark run by `love`.
bench: build-release
	@bash scripts/install-deps.sh bench
	@for b in build/release/bench/bench_*; do echo "== $$b"; ALSOFT_DRIVERS=null $(XVFB) $$b || exit 1; done

# The fuzz targets of fuzz/, built with clang in a folder of their own; each runs FUZZ_SECONDS.
# FUZZ_TARGETS picks targets by name (`make fuzz FUZZ_TARGETS='script_*'`).
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= *
build/fuzz/build.ninja: Makefile | deps deps-fuzz
	cmake -S . -B build/fuzz $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DKORV_FUZZ=ON -DKORV_TESTS=OFF -DKORV_BENCH=OFF

build-fuzz: build/fuzz/build.ninja
	cmake --build build/fuzz -j $(JOBS) --target korv_fuzz

fuzz: build-fuzz
	bash scripts/run-fuzz.sh build/fuzz $(FUZZ_SECONDS) '$(FUZZ_TARGETS)'

clean:
	rm -rf build
