# Set-up on a fresh Debian/Ubuntu machine: `make run` or `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
CMAKE_GEN ?= -G Ninja
CMAKE_FLAGS ?= $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

DEB_PACKAGES = cmake ninja-build pkg-config g++ qt6-base-dev qt6-image-formats-plugins \
               libgsf-1-dev libjpeg-dev libgtest-dev libbenchmark-dev

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps build run test asan bench clean

deps:
	@missing=""; for p in $(DEB_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -q && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	fi

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD)

run: build
	@./scripts/run-demo.sh $(BUILD)

asan: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DGLINTRA_SANITIZE=ON -DGLINTRA_LIBRARY_ONLY=ON
	cmake --build $(ASAN_BUILD)

test: build asan
	cd $(BUILD) && ctest --output-on-failure
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure

bench: build
	$(BUILD)/bench/glintra_bench
	$(BUILD)/bench/glintra_bench_window
	$(BUILD)/bench/glintra_bench_cache
	$(BUILD)/bench/glintra_bench_hostile

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
