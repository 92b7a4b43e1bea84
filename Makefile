# The two everyday commands: `make demo` and `make test`; `make` builds
# everything that the installed libraries allow; `make install`
# (PREFIX, /usr/local unless given), `make package` (a Debian package),
# `make test-windows` (cross-built with MinGW-w64, run under Wine) and `make
# package-windows` (a zip of the Windows programs); `make help` lists them.
BUILD ?= build
CXX ?= g++
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
DEMO_BOARD := $(CURDIR)/examples/demo-board/
PROGRAMS := confdump maildump filedump evntdump
PREFIX ?= /usr/local
WINDOWS_BUILD ?= build-windows
# CMake's build runs make within make: without this each of its steps says
# which folder it enters and leaves.
MAKEFLAGS += --no-print-directory

.PHONY: all build demo test test-windows install package package-windows clean help

all: build

help:
	@echo "make                  build everything the installed libraries allow (in BUILD, build unless given)"
	@echo "make demo             build the report programs and run each on the demo board (reports in BUILD/demo)"
	@echo "make test             build everything and run the test suite"
	@echo "make install          install what make built (PREFIX=~/.local for your own, sudo make install for everyone)"
	@echo "make package          build the Debian package"
	@echo "make test-windows     the Windows build (MinGW-w64), its tests run under Wine"
	@echo "make package-windows  the zip of the Windows programs, checked under Wine"
	@echo "make asan             the test suite built with the address and undefined-behaviour sanitizers (clang)"
	@echo "make fuzz             the fuzz targets, each run for FUZZ_SECONDS (60)"
	@echo "make bench            time each program beside a floor that only reads and writes the same bytes,"
	@echo "                      and find on 1, 2, 4 and 8 cores (4 held to 3x one core, 8 to 5x)"
	@echo "make clean            remove BUILD"
	@echo "Variables: BUILD, CXX (g++), JOBS (all processors), CMAKE_FLAGS (-DQBBS_WERROR=ON: warnings are errors), PREFIX (/usr/local)"

# BUILD/built.stamp marks a build that finished, which root may install
# from without building (cmake/install-built.sh).
build:
	@rm -f $(BUILD)/built.stamp
	cmake -S . -B $(BUILD) -DCMAKE_CXX_COMPILER=$(CXX) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	@touch $(BUILD)/built.stamp

test: build
	@[ -f $(BUILD)/tests/CTestTestfile.cmake ] || \
	  { echo "The tests were left out of $(BUILD): see the \"Left out\" line above"; exit 1; }
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The Windows build's qbbsconf is checked beside the Linux build's (BUILD),
# on archives that the Linux build's era_samples writes in part.
test-windows:
	cmake -S . -B $(BUILD) -DCMAKE_CXX_COMPILER=$(CXX) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target qbbsconf era_samples
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake \
	  -DQBBS_HOST_BUILD=$(abspath $(BUILD)) $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	cmake/run-under-wine.sh $(WINDOWS_BUILD) ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS)

# The Windows zip (in WINDOWS_BUILD, reusing the build of test-windows),
# checked by running each of its programs under Wine on its demo board
# against the same program of the Linux build (BUILD), which also gives the
# zip qbbsconf's schema and qbbsconf(5): the cross build cannot run the
# programs that write them.
package-windows:
	cmake -S . -B $(BUILD) -DCMAKE_CXX_COMPILER=$(CXX) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS) qbbsconf qbbsconf_schema document_manual_page
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake \
	  -DQBBS_HOST_BUILD=$(abspath $(BUILD)) $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target package_windows
	cmake/run-under-wine.sh $(WINDOWS_BUILD) packaging/tests/windows_zip_test.sh \
	  "$$(ls -1t $(WINDOWS_BUILD)/*-windows-x64.zip | head -1)" $(BUILD)/bin

# Builds only the programs, quietly (the build's output goes to
# build/demo-build.log, shown when it fails), then runs each on the bundled
# demo board in a fresh build/demo folder. Each runs in a session of its own,
# with its console and display output kept in files, so that it does not
# clear this terminal.
demo:
	@mkdir -p $(BUILD)
	@echo "Building $(PROGRAMS) (log: $(BUILD)/demo-build.log)"
	@{ cmake -S . -B $(BUILD) -DCMAKE_CXX_COMPILER=$(CXX) $(CMAKE_FLAGS) && \
	   cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS); } >$(BUILD)/demo-build.log 2>&1 || \
	  { cat $(BUILD)/demo-build.log; exit 1; }
	@grep '^-- Left out: ' $(BUILD)/demo-build.log | sed 's/^-- //' || true
	@rm -rf $(BUILD)/demo && mkdir -p $(BUILD)/demo
	@cd $(BUILD)/demo && for p in $(PROGRAMS); do \
	  QUICKBBS=$(DEMO_BOARD) setsid -w ../bin/$$p >$$p.console 2>$$p.display; \
	  echo "$$p exited with status $$?"; \
	done
	@echo "Reports written in $(BUILD)/demo:"; cd $(BUILD)/demo && ls -1 *.OUT
	@echo "Beside them, each program's standard output (NAME.console) and what it sent"
	@echo "to the display (NAME.display). Reports and console files are in code page 437"
	@echo "with CR LF line ends; on a UTF-8 terminal read them with, for instance:"
	@echo "  iconv -f CP437 -t UTF-8 $(BUILD)/demo/275VORAR.OUT"
	@echo "  iconv -f CP437 -t UTF-8 $(BUILD)/demo/evntdump.console"

# Installs the programs stripped of symbols and debug information. Root
# installs another user's build as that user's make left it, building and
# configuring nothing; a user who may not write to PREFIX is told so before
# anything is built.
install:
	@DESTDIR="$(DESTDIR)" bash cmake/install-built.sh check "$(BUILD)" "$(PREFIX)"; status=$$?; \
	  if [ $$status -eq 0 ]; then $(MAKE) build; elif [ $$status -ne 3 ]; then exit 1; fi
	@DESTDIR="$(DESTDIR)" bash cmake/install-built.sh install "$(BUILD)" "$(PREFIX)"

# A build that lacks a program the package's description names makes no
# package: the configure wrote why.
package: build
	@if [ -s $(BUILD)/packaging/package-lacks.txt ]; then \
	  echo "make package: $$(cat $(BUILD)/packaging/package-lacks.txt)" >&2; exit 1; fi
	cd $(BUILD) && cpack -G DEB
	@echo "Install it with: apt install ./$$(cd $(BUILD) && ls -1t *.deb | head -1) (from $(BUILD))"

clean:
	rm -rf $(BUILD)

# Sanitizer build of the whole suite (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, halting on the first report).
ASAN_BUILD ?= build-asan
SANITIZER_ENV := ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
  UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1

.PHONY: asan fuzz bench

asan:
	$(SANITIZER_ENV) $(MAKE) test BUILD=$(ASAN_BUILD) CXX=clang++ CMAKE_FLAGS="-DQBBS_SANITIZE=ON $(CMAKE_FLAGS)"

# Builds the libFuzzer targets and runs each for FUZZ_SECONDS.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DQBBS_FUZZ=ON -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD)

# Median wall time and peak memory of each program on the demo board, beside
# the floor (tests/bench/floor.cpp) reading and writing the same bytes in one
# call each, and of qbbsconf's export and import of the demo board and of the
# largest board (tests/bench/copy_floor.cpp); BENCH_RUNS pairs of runs each
# (a tenth of them for the largest board).
BENCH_RUNS ?= 300
# Then `qbbsconf find` over generated collections of BENCH_BOARDS boards
# and twice as many beside its floor (tests/bench/collection_floor.cpp),
# BENCH_FIND_RUNS pairs of runs each.
BENCH_BOARDS ?= 1000
BENCH_FIND_RUNS ?= 5
# Last, the archives of the boards' era (tests/bench/era_bench.cpp): each of
# our decoders beside the real tool's extraction of the same archive, and
# `find` over BENCH_BOARDS boards in such archives, BENCH_ERA_RUNS pairs each.
BENCH_ERA_RUNS ?= 5
# Then `find` on 1, 2, 4 and 8 cores (tests/bench/cores_bench.cpp), each
# under taskset, over BENCH_CORES_ARCHIVES archives packed by the real
# archivers and half as many board folders, the best of BENCH_CORES_RUNS
# runs each: 4 cores held to 3 times one core's speed and 8 to 5 times, a
# row short of it failing make bench (one this machine lacks the cores for
# is not timed).
BENCH_CORES_RUNS ?= 5
BENCH_CORES_ARCHIVES ?= 320
bench: build
	$(BUILD)/tests/program_bench $(BUILD)/bin $(CURDIR)/examples/demo-board $(BUILD)/bench $(BENCH_RUNS)
	if [ -x $(BUILD)/tests/collection_bench ]; then \
	  $(BUILD)/tests/collection_bench $(BUILD)/bin/qbbsconf $(BUILD)/tests/collection_floor $(BUILD)/bench-find \
	    $(BENCH_FIND_RUNS) $(BENCH_BOARDS); fi
	$(BUILD)/tests/era_bench $(BUILD)/tests/era_decode $(BUILD)/bin/qbbsconf $(BUILD)/tests/collection_floor \
	  $(BUILD)/bench-era $(BENCH_ERA_RUNS) $(BENCH_BOARDS)
	if [ -x $(BUILD)/tests/cores_bench ]; then \
	  $(BUILD)/tests/cores_bench $(BUILD)/bin/qbbsconf $(BUILD)/bench-cores $(BENCH_CORES_RUNS) \
	    $(BENCH_CORES_ARCHIVES); fi
