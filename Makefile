BUILD_DIR ?= build
SANITIZE_DIR ?= $(BUILD_DIR)-asan
JOBS ?= $(shell nproc)

.PHONY: all deps configure build build-app configure-sanitize build-sanitize test-sanitize run test bench clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Only what the app needs: the program, the modules it loads and the badge companion (no tests, no benchmarks).
build-app: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tolvan_app

# The same sources with AddressSanitizer and UndefinedBehaviorSanitizer, in a build folder of their own.
configure-sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLVAN_SANITIZE=ON >/dev/null

build-sanitize: configure-sanitize
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)

test-sanitize: build-sanitize
	@ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

run: build-app
	$(BUILD_DIR)/src/shell/tolvan

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-sanitize BUILD_DIR=$(BUILD_DIR) SANITIZE_DIR=$(SANITIZE_DIR) JOBS=$(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do \
	  if [ -f "$$b" ] && [ -x "$$b" ]; then "$$b" || exit 1; fi; \
	done

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
