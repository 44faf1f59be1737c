# SPDX-License-Identifier: GPL-3.0-or-later
# make run   installs what is missing, builds and starts Corvantimble
# make test  installs what is missing, builds and runs every test
BUILD    ?= build
JOBS     ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test deps deps-test configure build package translations test-sanitize bench fuzz fuzz-build fuzz-seeds clean

run: deps build
	$(BUILD)/corvantimble

test: deps-test build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

# The Debian package (cpack) in $(BUILD)/, e.g. build/corvantimble_1.0.0_amd64.deb.
package: deps build
	cmake --build $(BUILD) --target package

# Brings translations/*.ts up to date with the texts in the code (then translate them in
# Qt Linguist: linguist translations/corvantimble_de.ts); the build compiles them.
translations: configure
	cmake --build $(BUILD) --target update_translations

deps:
	scripts/install-deps

deps-test:
	scripts/install-deps --test

configure:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# The whole suite under AddressSanitizer and UBSan, in a build folder of its own.
test-sanitize: deps-test
	$(MAKE) build BUILD=build-sanitize CMAKE_FLAGS="-DCORVANTIMBLE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCORVANTIMBLE_BUILD_BENCH=OFF"
	cd build-sanitize && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j$(JOBS)

# Every benchmark program (the executables only), then the figures of all of them in one summary (also in
# $(BUILD)/bench/summary.txt). The machine's load is printed with it: timings taken under
# load are not comparable.
bench: deps build
	cmake --build $(BUILD) --target benchmarks -j$(JOBS)
	rm -f $(BUILD)/bench/results.txt
	set -e; for b in $(BUILD)/bench/bench_*; do \
	  [ -f "$$b" ] && [ -x "$$b" ] || continue; \
	  QT_QPA_PLATFORM=offscreen "$$b" --benchmark_color=false | tee -a $(BUILD)/bench/results.txt; \
	done
	@{ echo "== bench summary ($$(date -u '+%Y-%m-%d %H:%M UTC'), $$(nproc) cores, load$$(uptime | sed 's/.*load average//')) =="; \
	  grep '^figure:' $(BUILD)/bench/results.txt; } | tee $(BUILD)/bench/summary.txt

# The fuzz targets, built with clang and libFuzzer in build-fuzz/; see fuzz/run.
FUZZ_SECONDS ?= 60
fuzz: fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run

fuzz-build:
	scripts/install-deps --fuzz
	CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCORVANTIMBLE_FUZZ=ON \
	  -DCORVANTIMBLE_BUILD_TESTS=OFF -DCORVANTIMBLE_BUILD_BENCH=OFF
	cmake --build build-fuzz -j$(JOBS) --target fuzz_typedstream fuzz_rtf fuzz_rtfd fuzz_make_seeds

# Rewrites the seed corpora in fuzz/corpus/ from our own writers.
fuzz-seeds: fuzz-build
	QT_QPA_PLATFORM=offscreen build-fuzz/fuzz/fuzz_make_seeds fuzz/corpus

clean:
	rm -rf $(BUILD) build-sanitize build-fuzz
