# Plexo's commands. `make demo` and `make test` install what is missing first.
JOBS  ?= $(shell nproc)
BUILD ?= build

.PHONY: deps build demo test bench fuzz clean

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

demo: build
	@bash scripts/run-demo.sh $(BUILD)

test: build
	@JOBS=$(JOBS) bash scripts/run-tests.sh $(BUILD)

bench: deps
	@PLEXO_EXTRA=bench bash scripts/install-deps.sh
	@cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-release -j $(JOBS)
	@bash scripts/run-bench.sh build-release

fuzz: deps
	@PLEXO_EXTRA=fuzz bash scripts/install-deps.sh
	@bash scripts/run-fuzz.sh

clean:
	rm -rf build build-*
