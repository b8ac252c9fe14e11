# The commands a newcomer uses. Each installs what is missing first.
JOBS      ?= $(shell nproc)
BUILD     ?= build
ASAN      ?= build-asan
FUZZ_SECONDS ?= 60

.PHONY: all deps build test test-asan run bench fuzz install clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)
	$(MAKE) test-asan

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer,
# every layer (-U: the default, all of them), fuzz corpora replayed included.
# Leaks inside the system's font library are not ours to mend.
test-asan: deps
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DGRAFIVO_SANITIZE=ON -UGRAFIVO_LAYERS
	cmake --build $(ASAN) -j$(JOBS)
	cd $(ASAN) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/reliability/lsan.supp:print_suppressions=0 \
		ctest --output-on-failure -j$(JOBS)

run: build
	@bash scripts/run.sh $(BUILD)

# The peers the benchmarks measure against are installed here, not by deps.
# One table on the terminal, the same rows in $(BUILD)/bench/results.json.
bench:
	@bash scripts/install-deps.sh libmuparser-dev libosmesa6-dev
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DGRAFIVO_BENCH=ON
	cmake --build build-bench -j$(JOBS)
	@bash scripts/bench.sh build-bench $(BUILD)/bench/results.json

# Grows each fuzzer's corpus in build-fuzz/fuzz-corpus from the committed seeds
# and regression inputs; the source tree is not written (scripts/fuzz.sh).
fuzz: deps
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRAFIVO_FUZZ=ON -UGRAFIVO_LAYERS
	cmake --build build-fuzz -j$(JOBS)
	@bash scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS)

PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN) build-bench build-fuzz
