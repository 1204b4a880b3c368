# Plexo's commands. `make demo` and `make test` install what is missing first.
JOBS  ?= $(shell nproc)
BUILD ?= build
# The builds below run make again through CMake: no "Entering directory" lines from them.
MAKEFLAGS += --no-print-directory
PY    ?= 2
PREFIX ?= /usr/local

.PHONY: deps build demo test bench fuzz wheel install uninstall package clean

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# make demo PY=3: the same demo under plexo3 (Python 3).
demo: build
	@PY=$(PY) bash scripts/run-demo.sh $(BUILD)

test: build
	@JOBS=$(JOBS) bash scripts/run-tests.sh $(BUILD)

# dist/plexo-VERSION-cp38-abi3-linux_x86_64.whl: the module for pip install, offline.
wheel: build
	@cmake --build $(BUILD) --target wheel

bench: deps
	@PLEXO_EXTRA=bench bash scripts/install-deps.sh
	@cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-release -j $(JOBS)
	@bash scripts/run-bench.sh build-release

fuzz: deps
	@PLEXO_EXTRA=fuzz bash scripts/install-deps.sh
	@bash scripts/run-fuzz.sh

# make install [PREFIX=/usr/local] [DESTDIR=/tmp/stage]; make uninstall removes what it put
# there. The list is kept apart from cmake's install_manifest.txt, which every install from
# this build folder (the tests', the package's) writes anew.
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)
	@sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt > $(BUILD)/installed-files.txt

uninstall:
	@bash scripts/uninstall.sh $(BUILD)/installed-files.txt

# make package: build/plexo_VERSION_ARCH.deb
package: build
	@cd $(BUILD) && cpack -G DEB

clean:
	rm -rf build build-* dist
