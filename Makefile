# The two commands a new user needs: `make run` and `make test`.
# `make run` builds the program alone in build/, `make test` every test in
# build-test/ and build-asan/, so neither rebuilds what the other built.
BUILD_DIR ?= build
TEST_DIR ?= build-test
ASAN_DIR ?= build-asan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

FUZZ_DIR ?= build-fuzz
WINDOWS_DIR ?= build-windows
WEB_DIR ?= build-web
FUZZ_SECONDS ?= 60

PREFIX ?= /usr/local
VERSION := $(shell sed -n 's/^project.varo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

.PHONY: all run test build deps test-deps tsan bench fuzz install uninstall package dist windows windows-test web web-test web-figures clean

all: build

deps:
	@./scripts/install-deps

test-deps:
	@./scripts/install-deps --test

build: deps
	./scripts/configure $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DVARO_BENCH=OFF \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/varo

# Every test against the normal build, then the unit and whole-program tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer.
test: test-deps
	./scripts/configure $(TEST_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DVARO_WERROR=ON -DVARO_BENCH=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)
	./scripts/configure $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DVARO_WERROR=ON -DVARO_SANITIZE=ON
	cmake --build $(ASAN_DIR) -j $(JOBS)
	@echo "== under AddressSanitizer and UndefinedBehaviorSanitizer"
	ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS) -L 'unit|program'

# The plan's tests and a large plan on every core under ThreadSanitizer,
# the runner's threads with the stacks it needs.
TSAN_DIR ?= build-tsan
tsan: test-deps
	./scripts/configure $(TSAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DVARO_WERROR=ON -DVARO_TSAN=ON \
	  -DVARO_HARDEN=OFF
	cmake --build $(TSAN_DIR) -j $(JOBS) --target varo_plan_tests varo_plan_memory_tests
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(TSAN_DIR) --output-on-failure -j $(JOBS) -R '^(Plan|Csv)'

bench:
	@./scripts/install-deps --bench
	./scripts/configure $(TEST_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DVARO_WERROR=ON -DVARO_BENCH=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	./$(TEST_DIR)/bench/varo_bench_terminal --varo $(TEST_DIR)/varo --ref $(TEST_DIR)/bench/varo_ref_field \
	  --slang $(TEST_DIR)/bench/varo_ref_slang_field
	./$(TEST_DIR)/bench/varo_bench_plan --varo $(TEST_DIR)/varo --awk bench/plan_links.awk

# varo.exe for Windows, cross-built with mingw-w64 and linked statically,
# and $(WINDOWS_DIR)/varo-VERSION-win64.zip for Windows users.
windows:
	@./scripts/install-deps --windows
	./scripts/configure $(WINDOWS_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DBUILD_TESTING=ON -DVARO_WERROR=ON
	cmake --build $(WINDOWS_DIR) -j $(JOBS)

# The Windows build's tests as Windows programs under wine, in a wine
# prefix of the build's own, and the console's end-to-end test in tmux.
windows-test: windows
	WINEDEBUG=-all WINEPREFIX=$(CURDIR)/$(WINDOWS_DIR)/wineprefix wineboot -i >/dev/null 2>&1
	WINEDEBUG=-all WINEPREFIX=$(CURDIR)/$(WINDOWS_DIR)/wineprefix ctest --test-dir $(WINDOWS_DIR) --output-on-failure -j $(JOBS)

# varo as one page for a browser, $(WEB_DIR)/varo.html, that works opened
# from disk. Debian's emscripten finds its helpers (acorn) through NODE_PATH.
WEB_ENV := NODE_PATH=/usr/share/nodejs
web:
	@./scripts/install-deps --web
	$(WEB_ENV) ./scripts/configure $(WEB_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DBUILD_TESTING=ON -DVARO_WERROR=ON
	$(WEB_ENV) cmake --build $(WEB_DIR) -j $(JOBS) --target varo
	@echo "$(WEB_DIR)/varo.html"

# The browser build's unit and whole-program tests under node, then the
# page itself in headless chromium, opened from disk, beside the native
# program it must equal.
web-test: web build
	$(WEB_ENV) cmake --build $(WEB_DIR) -j $(JOBS)
	$(WEB_ENV) ctest --test-dir $(WEB_DIR) --output-on-failure -j $(JOBS)
	cd tests/web && npm ci --no-audit --no-fund --prefer-offline
	cd tests/web && VARO_PAGE=$(CURDIR)/$(WEB_DIR)/varo.html VARO_NATIVE=$(CURDIR)/$(BUILD_DIR)/varo node --test

# The page's size and times beside the native program's; screenshots of
# both screens at desktop and phone sizes go to WEB_SHOTS when it is set.
web-figures: web build
	cd tests/web && npm ci --no-audit --no-fund --prefer-offline
	cd tests/web && VARO_PAGE=$(CURDIR)/$(WEB_DIR)/varo.html VARO_NATIVE=$(CURDIR)/$(BUILD_DIR)/varo node figures.mjs $(WEB_SHOTS)

# Each fuzz target for FUZZ_SECONDS, from the committed corpus; what it
# finds new stays in $(FUZZ_DIR), a crash is saved under tests/fuzz/crashes.
fuzz:
	@./scripts/install-deps --fuzz
	./scripts/configure $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARO_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	for target in keys plan parts; do \
	  mkdir -p $(FUZZ_DIR)/corpus-$$target && \
	  ./$(FUZZ_DIR)/tests/fuzz/varo_fuzz_$$target -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=tests/fuzz/crashes/$$target/ $(FUZZ_DIR)/corpus-$$target tests/fuzz/corpus/$$target || exit 1; \
	done

# The program, its man page, completion and sample plan under PREFIX
# (/usr/local); DESTDIR stages it elsewhere, as packagers do.
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)
	cp $(BUILD_DIR)/install_manifest.txt $(BUILD_DIR)/installed-files.txt

# Removes what `make install` put there, as it listed it (a copy of the
# manifest, which `make package` writes over), and the program's own
# documentation folders once they are empty; nothing else.
uninstall:
	@test -f $(BUILD_DIR)/installed-files.txt || { echo "make uninstall: nothing was installed from $(BUILD_DIR)" >&2; exit 1; }
	xargs -d '\n' rm -f -- < $(BUILD_DIR)/installed-files.txt
	for dir in $$(sed -n 's|/examples/fleet.csv$$|/examples|p' $(BUILD_DIR)/installed-files.txt) \
	           $$(sed -n 's|/copyright$$||p' $(BUILD_DIR)/installed-files.txt); do \
	  if [ -d "$$dir" ]; then rmdir --ignore-fail-on-non-empty -- "$$dir"; fi; \
	done
	rm -f $(BUILD_DIR)/installed-files.txt

# The source as an archive, for a machine without git: varo-VERSION.tar.gz.
dist:
	git archive --format=tar.gz --prefix=varo-$(VERSION)/ -o varo-$(VERSION).tar.gz HEAD
	@echo "varo-$(VERSION).tar.gz"

# A Debian package of all that (prefix /usr), in $(BUILD_DIR).
package: build
	@./scripts/install-deps --package
	cd $(BUILD_DIR) && cpack -G DEB -D CPACK_PACKAGING_INSTALL_PREFIX=/usr

clean:
	rm -rf $(BUILD_DIR) $(TEST_DIR) $(ASAN_DIR) $(TSAN_DIR) $(FUZZ_DIR) $(WINDOWS_DIR) $(WEB_DIR)
