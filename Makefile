# make run:  install what building and running need, build, and analyse the sample pedigrees
#            in examples/
# make check: build the dev preset and run its tests (unit, command-line, window and fault
#            tests) in parallel, for the edit-build-test loop: no root, no package, no Windows
#            or fuzz steps, nothing installed (tools/install-deps --check only names the
#            missing packages)
# make test: install what the tests need besides, check the formatting, build and run every
#            test, also under ASan and UBSan, and under TSan (its tests in parallel), then every
#            fuzz target for a short while, then install the Debian package, use it and remove
#            it again
# make tidy: clang-tidy (.clang-tidy) over every C++ file the dev build compiles, and the
#            project's headers they include, warnings as errors; part of make test
# make deb:  the Debian package, build/package/deb/corvane_*.deb
# make format: format every tracked C++ file as .clang-format says
# make windows: corvane.exe and corvane-desktop.exe for Windows x86-64 and the zip for users,
#            build/windows-release/corvane-<version>-windows-x64.zip
# make windows-test: the tests cross-built and run under wine, the window's among them, the
#            command line's tests run against corvane.exe, and corvane.exe's output compared
#            byte for byte with the Linux build's
# make windows-screenshot: docs/windows-window.png, the window under wine

.PHONY: deps deps-run run check tidy test release fuzz-smoke deb package-check format format-check windows \
        windows-test windows-screenshot

# What building and running need (make run), and that with what the tests need (the rest).
deps-run:
	@tools/install-deps run

deps:
	@tools/install-deps test

release: deps-run
	cmake --preset release >/dev/null
	cmake --build --preset release

run: release
	build/release/bin/corvane --output out --register out/EqualData.dat --notes examples/notes.txt examples
	@echo "Open out/Sample.html in a browser."

CTEST_JOBS ?= $(shell nproc)

# The missing packages are named, and the build goes on: not every one of them is needed here.
check:
	-@tools/install-deps --check
	cmake --preset dev >/dev/null
	cmake --build --preset dev
	ctest --preset dev -j$(CTEST_JOBS)

test: deps format-check
	cmake --preset dev >/dev/null
	cmake --build --preset dev
	$(MAKE) tidy
	ctest --preset dev
	cmake --preset asan >/dev/null
	cmake --build --preset asan
	ctest --preset asan
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan
	ctest --preset tsan -j$(CTEST_JOBS)
	$(MAKE) fuzz-smoke
	$(MAKE) package-check
	$(MAKE) windows-test

# Built under /usr, with the library dependencies worked out by dpkg-shlibdeps.
deb: deps
	cmake --preset package >/dev/null
	cmake --build --preset package
	rm -f build/package/deb/corvane_*.deb
	cd build/package && cpack -B deb

# Installs the package for real (root or sudo), uses it and removes it.
package-check: deb
	tools/check-package

# The dev build's compile_commands.json names every file it compiles with its flags; the
# generated sources in build/ are left out. The build comes first: the files include the
# headers it generates.
CLANG_TIDY_RUN ?= run-clang-tidy-14
TIDY_FOLDERS = analysis|app|bench|fuzz|platform|register|report|tests|tools

tidy: deps
	cmake --preset dev >/dev/null
	cmake --build --preset dev
	$(CLANG_TIDY_RUN) -p build/dev -quiet -j$(CTEST_JOBS) '^$(CURDIR)/($(TIDY_FOLDERS))/'

# Every C++ file that git tracks, so that files added later are checked too.
CLANG_FORMAT ?= clang-format-14
CXX_FILES = git ls-files -z '*.cpp' '*.h'

format-check: deps
	$(CXX_FILES) | xargs -0 $(CLANG_FORMAT) --dry-run --Werror

format: deps
	$(CXX_FILES) | xargs -0 $(CLANG_FORMAT) -i

FUZZ_TARGETS = fuzz_ped_reader fuzz_register_loader fuzz_pipeline
FUZZ_SECONDS ?= 20

# Each fuzz target for FUZZ_SECONDS from the seed corpus; what it finds is kept in
# build/fuzz/work/<target>, a failing input as build/fuzz/crash-*.
fuzz-smoke: deps
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCORVANE_FUZZ=ON -DCORVANE_TESTS=OFF -DCORVANE_DESKTOP=OFF >/dev/null
	cmake --build build/fuzz --target $(FUZZ_TARGETS)
	for t in $(FUZZ_TARGETS); do \
	  mkdir -p build/fuzz/work/$$t && \
	  build/fuzz/bin/$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=build/fuzz/ build/fuzz/work/$$t fuzz/corpus/$$t || exit 1; \
	done

windows: deps
	cmake --preset windows-release >/dev/null
	cmake --build --preset windows-release
	tools/make-windows-zip build/windows-release build/windows-release

# The command line's tests whose expectations hold for the POSIX build alone, left out when
# they run against corvane.exe (which joins paths with a backslash, CORVANE_PROGRAM_SEPARATOR):
# messages that give the C library's reason in Japanese (Windows gives it in English) or
# name a joined path in a system's reason; links
# and named pipes; a terminal; Ctrl-C and a run held midway by a full pipe, which the wine
# wrapper, writing to files, cannot hold; limits of processes, files and memory set with
# setrlimit; file names of Shift-JIS bytes, which a Windows file system holds as UTF-16.
space := $(empty) $(empty)
CLI_TESTS_POSIX_ONLY = \
  CommandLineTest.JapaneseLocaleShowsTheWindowsTexts \
  CommandLineTest.FailuresAreNamedAndTheOtherFilesProcessed \
  CommandLineTest.RegisterFolderThatCannotTakeTheRegisterIsRefusedAtTheStart \
  MatingCommandLineTest.IndexRanksTheMatingsAndFailedOnesComeLast \
  MatingCommandLineTest.FixedParentThatFailsStopsTheRunBeforeAnyMating \
  CommandLineTest.FileNamedThroughAnotherPathIsTakenOnce \
  CommandLineTest.FifoAmongThePedFilesIsAFailureOfItsOwn \
  CommandLineTest.ControlCharactersOfNamesReachTheTerminalAsSymbols \
  CommandLineTest.TerminalShowsOneLineRedrawnInPlace \
  CommandLineTest.CtrlCCancelsBetweenUnitsAndKeepsTheRegister \
  CommandLineTest.SecondRunOnTheSameRegisterIsRefusedBeforeAnyWork \
  CommandLineTest.LockFileThatIsNoRegularFileRefusesTheRunAndIsLeftAlone \
  CommandLineTest.RegisterReachedThroughALinkIsWrittenWhereTheLinkLeads \
  CommandLineTest.SharedRegisterServesEveryUserWhoMayWriteIt \
  CommandLineTest.WorkersTheSystemWillNotStartAreDoneWithout \
  CommandLineTest.WorkersAreCappedByTheOpenFileLimit \
  CommandLineTest.RegisterWhoseTemporaryFileCannotBeMadeIsRefusedAtTheStart \
  CommandLineTest.FileSizeLimitFailsTheWritesBeyondItByName \
  CommandLineTest.RunningOutOfMemoryIsNamedInTheUsersLanguage \
  CommandLineTest.ShiftJisFileNamesAreShownDecoded

# Starts that wine itself failed, which tools/wine-run makes once more, are counted here and
# summed up in the last lines of windows-test.
WINE_RUN_RETRIES = $(CURDIR)/build/wine-run-retries.log

# GoogleTest for mingw is built from Debian's source first. The window tests need a display:
# the tests run inside Xvfb, under a wine server started there, which is stopped at the end
# whatever the outcome.
windows-test: deps release windows
	tools/build-windows-gtest
	cmake --preset windows >/dev/null
	cmake --build --preset windows
	tools/wine-run --stop
	rm -f $(WINE_RUN_RETRIES)
	WINE_RUN_RETRIES=$(WINE_RUN_RETRIES) xvfb-run -a -s '-screen 0 1024x768x24' ctest --preset windows -j2 || \
	  { tools/wine-run --stop; tools/wine-run-summary $(WINE_RUN_RETRIES); exit 1; }
	tools/wine-run --stop
	cmake --preset dev >/dev/null
	cmake --build --preset dev --target cli_tests
	CORVANE_PROGRAM=$(CURDIR)/tools/corvane-under-wine CORVANE_PROGRAM_SEPARATOR='\' \
	  WINE_RUN_RETRIES=$(WINE_RUN_RETRIES) build/dev/app/cli/cli_tests \
	  --gtest_filter=-$(subst $(space),:,$(strip $(CLI_TESTS_POSIX_ONLY))) || \
	  { tools/wine-run-summary $(WINE_RUN_RETRIES); exit 1; }
	tools/wine-run-summary $(WINE_RUN_RETRIES)
	tools/compare-windows-output build/release/bin/corvane build/windows-release/bin/corvane.exe

windows-screenshot: windows
	tools/windows-screenshot build/windows-release/bin/corvane-desktop.exe docs/windows-window.png
