# The two commands of the README: `make run` and `make test` (plus `make bench`, `make install`,
# `make uninstall` and `make package`).
# Both install missing Debian packages first, then build with CMake and Ninja.

BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
LLVMPIPE_BUILD ?= build-llvmpipe
SAMPLE     ?= samples/city.3ds
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 20
PREFIX     ?= /usr/local

.PHONY: all deps build run test test-main test-asan test-tsan fuzz bench bench-llvmpipe install uninstall package clean

all: build

deps:
	@tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/quorvane $(SAMPLE)

# The sanitizer builds and the fuzzers run first; the plain build's CTest summary is the closing line.
test: deps test-asan test-tsan fuzz test-main

test-main: build
	tools/with-display.sh ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	tools/with-display.sh ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The same tests under ThreadSanitizer (the fuzzers stay in their own build). Its runtime needs a
# memory layout without the widest address randomisation, which setarch turns off where allowed.
NO_ASLR = $(shell setarch $$(uname -m) -R true 2>/dev/null && echo setarch $$(uname -m) -R)

test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_TSAN=ON
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	tools/with-display.sh $(NO_ASLR) ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS)

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_3ds fuzz_asc fuzz_assimp fuzz_ply fuzz_stl fuzz_obj
	tools/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# `make bench ONLY=heart` runs the tables of one mesh, and `MODES=0,2` only those modes of them.
bench: build
	$(BUILD)/quorvane_bench "$(ONLY)" $(MODES)

# Mesa's software rasteriser on the same meshes and view, with two rasteriser threads, then this
# program's tables of the same meshes (`make bench-llvmpipe ONLY=teapot`). Its packages are
# installed by this target alone.
bench-llvmpipe: deps
	@tools/install-deps.sh libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
	cmake -S . -B $(LLVMPIPE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_LLVMPIPE_BENCH=ON
	cmake --build $(LLVMPIPE_BUILD) -j $(JOBS) --target quorvane_llvmpipe_bench quorvane_bench
	LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 $(LLVMPIPE_BUILD)/quorvane_llvmpipe_bench $(ONLY)
	$(LLVMPIPE_BUILD)/quorvane_bench $(if $(ONLY),$(ONLY),teapot)
	$(if $(ONLY),,$(LLVMPIPE_BUILD)/quorvane_bench sphere)

# Installs under PREFIX, or under DESTDIR/PREFIX for a staged install. A real install (no DESTDIR)
# then refreshes the desktop's caches, so that the file manager offers the program for mesh files.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	@if [ -z "$(DESTDIR)" ]; then tools/refresh-desktop-caches.sh "$(PREFIX)"; fi

uninstall:
	cmake --build $(BUILD) --target uninstall
	@if [ -z "$(DESTDIR)" ]; then tools/refresh-desktop-caches.sh "$(PREFIX)"; fi

# The Debian package, as $(BUILD)/quorvane_VERSION_ARCH.deb.
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(LLVMPIPE_BUILD)
