# The front door: `make run` builds and starts the logbook here, `make test` passes the tests,
# `make install` and `make package` put it on the machine like any other program. The build folders
# and their settings are CMakePresets.json's presets: default (build), sanitizers (build-asan),
# fuzz (build-fuzz) and bench (build-bench).
SHELL := /bin/bash
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
# The default preset's folder; the tests of `make install` point it at their own build.
BUILD ?= build
# What is installed: the three programs and their manual pages (the tests are not built for them).
PROGRAMS := duvlog duvlog-adif duvlog-awards duvlog-docs

.PHONY: all setup setup-run setup-package programs build build-tests run install package test sanitize tsan bench bench-keys fuzz \
        lint format-check clean

all: programs

# Each purpose installs only the Debian packages it needs; the tests' tools come with `make test`.
setup:
	@bash scripts/setup.sh test
setup-run:
	@bash scripts/setup.sh run
setup-package:
	@bash scripts/setup.sh package

# A fresh build folder is set up without the tests, so that running the logbook needs no test tools;
# `make build-tests` turns them on.
$(BUILD)/CMakeCache.txt:
	cmake --preset default -B $(BUILD) -DBUILD_TESTING=OFF

programs: setup-run $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)

# The programs, with only the packages that build them.
build: programs

# The programs and every test, the tests' packages first.
build-tests: setup
	cmake --preset default -B $(BUILD) >/dev/null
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

# Unit and end-to-end tests, then the unit tests again under AddressSanitizer and UBSan, then the
# radio's end-to-end tests under ThreadSanitizer, then each fuzzer for ten seconds, then the static
# checks. `ctest -LE slow` in build/ (or `ctest --preset quick`) leaves out the long crash test for
# a quick loop.
test: build-tests
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory sanitize
	$(MAKE) --no-print-directory tsan
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=10
	$(MAKE) --no-print-directory lint

sanitize: setup
	cmake --preset sanitizers >/dev/null
	cmake --build --preset sanitizers -j $(JOBS)
	ctest --preset sanitizers -j $(JOBS)

# The program and the radio's tests built under ThreadSanitizer, run against rigctld in a UTF-8 locale.
tsan: setup
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

# Each libFuzzer target for FUZZ_SECONDS on a scratch copy of its seed corpus.
FUZZ_SECONDS ?= 20
fuzz: setup
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	@bash scripts/run-fuzzers.sh build-fuzz/tests/fuzz tests/fuzz/corpus $(FUZZ_SECONDS)

# Benchmarks: scans, start-up, award tables and confirm, then the real program's peak memory,
# terminal output and idle processor time in tmux, the import and the keys through a pty; each
# figure printed beside its target and verdict (bench/verdict.h), and at the end one table of every
# target of the run. BENCH_CORES=0,1 pins every benchmark to those cores (taskset).
BENCH_CORES ?=
BENCH_ON := $(if $(BENCH_CORES),taskset -c $(BENCH_CORES))
BENCH_SUMMARY := $(CURDIR)/build-bench/bench-summary.tsv
bench bench-keys: export DUVLOG_BENCH_SUMMARY := $(BENCH_SUMMARY)
bench bench-keys: export BENCH_VERDICT := $(CURDIR)/build-bench/bench/bench_verdict
bench: setup
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS)
	rm -f $(BENCH_SUMMARY)
	$(BENCH_ON) build-bench/bench/startup_bench
	$(BENCH_ON) build-bench/bench/scan_bench
	$(BENCH_ON) build-bench/bench/awards_bench
	$(BENCH_ON) build-bench/bench/confirm_bench
	$(BENCH_ON) build-bench/bench/append_bench
	$(BENCH_ON) build-bench/bench/listen_bench
	$(BENCH_ON) bash bench/peak_memory.sh build-bench/duvlog
	$(BENCH_ON) bash bench/terminal_bytes.sh build-bench/duvlog
	$(BENCH_ON) bash bench/idle_cpu.sh build-bench/duvlog
	$(BENCH_ON) bash bench/adif_import.sh build-bench/duvlog-adif
	$(BENCH_ON) bash bench/hostile_memory.sh build-bench/duvlog-adif build-bench/duvlog-awards
	$(BENCH_ON) build-bench/bench/key_to_frame build-bench/duvlog
	@echo
	@$(BENCH_ON) build-bench/bench/bench_verdict table $(BENCH_SUMMARY)

# The key-to-frame table alone: the scans' answers through a pty at 100k, 1M and 10M records.
bench-keys: setup
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS) --target duvlog key_to_frame bench_verdict
	rm -f $(BENCH_SUMMARY)
	$(BENCH_ON) build-bench/bench/key_to_frame build-bench/duvlog
	@echo
	@$(BENCH_ON) build-bench/bench/bench_verdict table $(BENCH_SUMMARY)

# Static checks: clang-tidy with .clang-tidy and cppcheck with the suppressions it lists on src/,
# and every tracked source laid out as .clang-format says.
lint: build-tests format-check
	run-clang-tidy -quiet -p $(BUILD) -j $(JOBS) '^$(CURDIR)/src/.*\.cpp$$' 2>&1 | \
	  grep -v -e 'warnings generated' -e '^clang-tidy' -e '^$$' ; test $${PIPESTATUS[0]} -eq 0
	cppcheck --quiet --error-exitcode=1 --enable=warning,performance,portability --std=c++20 \
	  --inline-suppr --suppressions-list=.cppcheck-suppressions -I src $$(git ls-files 'src/*.cpp')

format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz build-bench
