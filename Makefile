# Set-up on a fresh Debian/Ubuntu machine: `make run` or `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
CMAKE_GEN ?= -G Ninja
# ccache, where the machine has one, spares rebuilds; without it the build is the same.
LAUNCHER := $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CMAKE_FLAGS ?= $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LAUNCHER)

# libsqlite3-dev: the header and link library of the engine Qt's SQLite driver runs on, to bound
# the reading of a hostile Windows.db (limits, progress handler) on the driver's connection.
DEB_PACKAGES = cmake ninja-build pkg-config g++ qt6-base-dev libqt6sql6-sqlite libsqlite3-dev qt6-image-formats-plugins qt6-translations-l10n \
               libgsf-1-dev libesedb-dev libbfio-dev libjpeg-dev libgtest-dev libbenchmark-dev

# `make package` alone: cpack's Debian generator asks dpkg-shlibdeps and file; lintian and
# desktop-file-validate check what it made.
PACKAGE_PACKAGES = dpkg-dev file lintian desktop-file-utils

# `make bench` alone: whole-process figures (bench/*_figures.sh) are timed by hyperfine and
# their peak memory read by GNU time.
BENCH_PACKAGES = hyperfine time

# libFuzzer is part of clang's runtime; `make fuzz` alone needs these.
FUZZ_PACKAGES = clang libclang-rt-14-dev

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps fuzz-deps build run test asan tsan bench fuzz clean install package guide

# Installs those of the Debian packages $(1) that are missing.
define install_missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -q && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	fi
endef

deps:
	$(call install_missing,$(DEB_PACKAGES))

fuzz-deps:
	$(call install_missing,$(DEB_PACKAGES) $(FUZZ_PACKAGES))

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD)

run: build
	@./scripts/run-demo.sh $(BUILD)

# What an installation holds: the programs, the manual pages and the changelog.
INSTALL_TARGETS = Glintra3 glintra3-cli glintra3-edb-reader UninstallGlintra3 glintra_docs

# PREFIX=$$HOME/.local installs for one user; DESTDIR=... stages. The desktop entries are
# written at install time and name the programs under PREFIX.
PREFIX ?= /usr/local
install: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j2 --target $(INSTALL_TARGETS)
	cmake --install $(BUILD) --prefix $(PREFIX)
	@if [ -z "$(DESTDIR)" ] && command -v update-mime-database >/dev/null; then update-mime-database $(PREFIX)/share/mime; fi

# A Debian package (build/glintra3_<version>_<arch>.deb) installing under /usr, its programs
# optimised and stripped, their symbols in glintra3-dbgsym_<version>_<arch>.ddeb; lintian
# checks it, and fails the target on an error.
package: deps
	$(call install_missing,$(PACKAGE_PACKAGES))
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j2 --target $(INSTALL_TARGETS)
	cd $(BUILD) && cpack -G DEB
	lintian --fail-on error $(BUILD)/glintra3_*.deb

# The user guide's pictures of the window (docs/guide/pages/*.png), taken anew from the demo
# files on the offscreen platform; commit them with the pages that show them.
guide: build
	cmake --build $(BUILD) -j2 --target guide

# The sanitizer build is portable (no intrinsics), so the table CRC every other processor runs
# is tested there against the bit-by-bit one.
asan: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DGLINTRA_SANITIZE=ON -DGLINTRA_PORTABLE=ON -DGLINTRA_LIBRARY_ONLY=ON $(LAUNCHER)
	cmake --build $(ASAN_BUILD)

# ThreadSanitizer over the tests that run std::threads: the hand-over queue, the cache walk and the cache listings
# of 4 MiB or more on a thread of their own. Not the folder search: its QThread hands events over
# through Qt's queued calls, whose synchronisation lives in a Qt not built for the sanitizer, so
# its events are reported as races.
TSAN_TESTS ?= ^HandOverQueue\.|^CacheReader\.LargeCache|^CacheWalk\.
tsan: deps
	cmake -S . -B $(TSAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLINTRA_TSAN=ON -DGLINTRA_PORTABLE=ON -DGLINTRA_LIBRARY_ONLY=ON $(LAUNCHER)
	cmake --build $(TSAN_BUILD) -j2
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --output-on-failure -R '$(TSAN_TESTS)'

test: build asan
	cd $(BUILD) && ctest --output-on-failure
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure

# Fuzzing (not part of `make test`): every harness for FUZZ_SECONDS, one after another. New
# corpus entries go to $(FUZZ_BUILD)/corpus/<harness>, crashes to $(FUZZ_BUILD)/crashes/<harness>,
# each run's output to $(FUZZ_BUILD)/logs/<harness>.log. Fails when a harness found something.
FUZZ_SECONDS ?= 300
FUZZ_HARNESSES ?= fuzz_thumbsdb fuzz_cache fuzz_index fuzz_preview fuzz_language fuzz_share_stream fuzz_carve fuzz_searchdb fuzz_info2
FUZZ_FLAGS ?=
# -max_len per harness: compound files run larger than caches, indexes and pictures.
FUZZ_MAX_LEN_fuzz_thumbsdb = 1048576
FUZZ_MAX_LEN_fuzz_cache    = 262144
FUZZ_MAX_LEN_fuzz_index    = 262144
FUZZ_MAX_LEN_fuzz_preview  = 262144
FUZZ_MAX_LEN_fuzz_language = 65536
FUZZ_MAX_LEN_fuzz_share_stream = 262144
FUZZ_MAX_LEN_fuzz_carve    = 262144
FUZZ_MAX_LEN_fuzz_searchdb = 262144
FUZZ_MAX_LEN_fuzz_info2    = 65536

# One harness's run as shell text; a harness that stops on a finding is added to $$failed.
# libtiff and libpng write their complaints straight to stderr: -close_fd_mask=2 drops them,
# while libFuzzer and the sanitizers still report.
fuzz_run = mkdir -p $(FUZZ_BUILD)/corpus/$(1) $(FUZZ_BUILD)/crashes/$(1) $(FUZZ_BUILD)/logs; \
	echo "== $(1) for $(FUZZ_SECONDS) s"; \
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  $(FUZZ_BUILD)/fuzz/$(1) $(FUZZ_BUILD)/corpus/$(1) $(FUZZ_BUILD)/fuzz_seeds/$(1) \
	  -max_len=$(FUZZ_MAX_LEN_$(1)) -rss_limit_mb=2048 -timeout=10 -max_total_time=$(FUZZ_SECONDS) \
	  -artifact_prefix=$(FUZZ_BUILD)/crashes/$(1)/ -print_final_stats=1 -close_fd_mask=2 $(FUZZ_FLAGS) \
	  > $(FUZZ_BUILD)/logs/$(1).log 2>&1 || failed="$$failed $(1)"; \
	grep -E "^\#[0-9]+" $(FUZZ_BUILD)/logs/$(1).log | tail -1; \
	grep -E "^stat::average_exec_per_sec|runtime error|ERROR:|SUMMARY:" $(FUZZ_BUILD)/logs/$(1).log | sort -u | head -6;

fuzz: fuzz-deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	  -DGLINTRA_FUZZ=ON -DGLINTRA_LIBRARY_ONLY=ON -DGLINTRA_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j2 --target $(FUZZ_HARNESSES) glintra_fuzz_seed_files
	@failed=""; $(foreach h,$(FUZZ_HARNESSES),$(call fuzz_run,$(h))) \
	if [ -n "$$failed" ]; then echo "Found something:$$failed (see $(FUZZ_BUILD)/crashes and logs)"; exit 1; fi

bench: build
	$(call install_missing,$(BENCH_PACKAGES))
	$(BUILD)/bench/glintra_bench
	$(BUILD)/bench/glintra_bench_window
	$(BUILD)/bench/glintra_bench_cache
	$(BUILD)/bench/glintra_bench_hostile
	$(BUILD)/bench/glintra_bench_carve

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
