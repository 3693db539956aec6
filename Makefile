# make run:  install what is missing, build, and analyse the sample pedigrees in examples/
# make test: install what is missing, build and run every test, also under ASan and UBSan

.PHONY: deps run test release

deps:
	@tools/install-deps

release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release

run: release
	build/release/bin/corvane --output out --register out/EqualData.dat examples
	@echo "Open out/Sample.html in a browser."

test: deps
	cmake --preset dev >/dev/null
	cmake --build --preset dev
	ctest --preset dev
	cmake --preset asan >/dev/null
	cmake --build --preset asan
	ctest --preset asan
