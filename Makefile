# The front door: `make run` builds and starts the logbook here, `make test` passes the tests,
# `make install` and `make package` put it on the machine like any other program.
SHELL := /bin/bash
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
SANITIZE := -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all
PREFIX ?= /usr/local
CONFIGURE := cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
# What is installed: the two programs and their manual pages (the tests are not built for them).
PROGRAMS := duvlog duvlog-adif duvlog-docs

.PHONY: all setup setup-run setup-package programs build run install package test sanitize bench fuzz \
        lint clean

all: programs

# Each purpose installs only the Debian packages it needs; the tests' tools come with `make test`.
setup:
	@bash scripts/setup.sh test
setup-run:
	@bash scripts/setup.sh run
setup-package:
	@bash scripts/setup.sh package

# A fresh build folder is set up without the tests, so that running the logbook needs no test tools;
# `make build` turns them on.
$(BUILD)/CMakeCache.txt:
	$(CONFIGURE) -DDUVLOG_TESTS=OFF

programs: setup-run $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)

build: setup
	$(CONFIGURE) -DDUVLOG_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: programs
	./$(BUILD)/duvlog

# make install [PREFIX=/usr/local] [DESTDIR=...]
install: programs
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# $(BUILD)/duvlog_<version>_<arch>.deb
package: setup-package $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)
	cd $(BUILD) && cpack -G DEB

# Unit and end-to-end tests, then the unit tests again under AddressSanitizer and UBSan, then each
# fuzzer for ten seconds, then the static checks.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory sanitize
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=10
	$(MAKE) --no-print-directory lint

sanitize: setup
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DDUVLOG_E2E=OFF -DCMAKE_CXX_FLAGS="$(SANITIZE)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE)" >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -L unit

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)

# Each libFuzzer target for FUZZ_SECONDS on a scratch copy of its seed corpus.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 20
# Undefined behaviour stops the run (float-cast-overflow is not in clang's "undefined" group).
FUZZ_SANITIZE := -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
FUZZ_FLAGS := -fsanitize=fuzzer-no-link $(FUZZ_SANITIZE) -fno-omit-frame-pointer
fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUVLOG_TESTS=OFF \
	  -DDUVLOG_FUZZ=ON -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(FUZZ_SANITIZE)" >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@bash scripts/run-fuzzers.sh $(FUZZ_BUILD)/tests/fuzz tests/fuzz/corpus $(FUZZ_SECONDS)

# Benchmarks: scans, start-up, then the real program's peak memory and terminal output in tmux;
# each figure printed beside its floor or target.
BENCH_BUILD ?= build-bench
bench: setup
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DDUVLOG_TESTS=OFF -DDUVLOG_BENCH=ON >/dev/null
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	$(BENCH_BUILD)/bench/startup_bench
	$(BENCH_BUILD)/bench/scan_bench
	bash bench/peak_memory.sh $(BENCH_BUILD)/duvlog
	bash bench/terminal_bytes.sh $(BENCH_BUILD)/duvlog

# Static checks on src/: clang-tidy with .clang-tidy, cppcheck with the suppressions it lists.
lint: build
	git ls-files 'src/*.cpp' | xargs -P $(JOBS) -n 4 clang-tidy -p $(BUILD) --quiet 2>&1 | \
	  grep -v 'warnings generated' ; test $${PIPESTATUS[1]} -eq 0
	cppcheck --quiet --error-exitcode=1 --enable=warning,performance,portability --std=c++20 \
	  --inline-suppr --suppressions-list=.cppcheck-suppressions -I src $$(git ls-files 'src/*.cpp')
