# The two set-up commands: "make run" builds and runs the demo in this
# terminal; "make test" builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
# WERROR=ON makes every compiler warning an error (CI builds so).
WERROR ?= OFF

.PHONY: all build run test asan tsan fuzz fuzz-scripts bench package portable pictures doc-links format format-check tidy web web-test clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANO_WERROR=$(WERROR)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target vano
	cd examples && ln -sf ../$(BUILD)/vano demo && ./demo

test: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

# A Debian package of the install rules, in $(BUILD), checked by lintian
# when it is installed.
package: build
	command -v dpkg-shlibdeps >/dev/null || (apt-get update -qq && apt-get install -y -qq dpkg-dev)
	cd $(BUILD) && cpack -G DEB
	if command -v lintian >/dev/null; then lintian --fail-on error,warning $(BUILD)/vano_*.deb; fi

# The programs self-contained (the C library, the C++ runtime and ncursesw
# linked in), stripped, in build-portable: one file each to copy to
# another machine.
portable:
	cmake -S . -B build-portable -DCMAKE_BUILD_TYPE=Release -DVANO_PORTABLE=ON -DVANO_TESTS=OFF
	cmake --build build-portable -j $(JOBS) --target vano vano-check vano-scramble
	strip build-portable/vano build-portable/vano-check build-portable/vano-scramble

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer, and
# under ThreadSanitizer.
asan:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVANO_SANITIZE=address,undefined -DVANO_WERROR=$(WERROR)
	cmake --build build-asan -j $(JOBS)
	cd build-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest -j $(JOBS) --output-on-failure

tsan:
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DVANO_SANITIZE=thread -DVANO_WERROR=$(WERROR)
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && ctest -j $(JOBS) --output-on-failure

# The fuzz targets (clang's libFuzzer), each run for FUZZ_SECONDS from its
# seeds in fuzz/seeds, FUZZ_JOBS at once; the grown corpus stays in
# build-fuzz/corpus for the next run, a crashing input lands in
# build-fuzz/artifacts.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 4
FUZZ_TARGETS = tokenizer substitute expression condition template number_text scramble script_reader utf8 keys check

fuzz:
	CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANO_FUZZ=ON -DVANO_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS) $(addprefix --target fuzz_,$(FUZZ_TARGETS))
	printf '%s\n' $(FUZZ_TARGETS) | xargs -P $(FUZZ_JOBS) -I{} fuzz/run.sh build-fuzz {} $(FUZZ_SECONDS)

# Whole scripts, generated and mutated, run by the sanitizer build for
# FUZZ_SCRIPTS_SECONDS, FUZZ_SCRIPTS_JOBS at once; findings are kept in
# build-asan/whole_scripts/findings and make the make fail.
# FUZZ_SCRIPTS_SEED picks the inputs (default: a new seed each time).
FUZZ_SCRIPTS_SECONDS ?= 300
FUZZ_SCRIPTS_JOBS ?= 4
FUZZ_SCRIPTS_SEED ?= $(shell date +%s)
fuzz-scripts:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVANO_SANITIZE=address,undefined -DVANO_WERROR=$(WERROR)
	cmake --build build-asan -j $(JOBS) --target vano
	python3 fuzz/whole_scripts.py --vano build-asan/vano --seconds $(FUZZ_SCRIPTS_SECONDS) \
	  --jobs $(FUZZ_SCRIPTS_JOBS) --seed $(FUZZ_SCRIPTS_SEED) --out build-asan/whole_scripts

# The interpreter against bash, dash, Python, awk, Tcl, Lua and grep, and the
# micro-benchmarks: a release build (and the self-contained one, for its
# start-up), then docs/PERFORMANCE.md.
bench: portable
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVANO_BENCH=ON -DVANO_TESTS=OFF
	cmake --build build-release -j $(JOBS) --target vano vano_bench vano_floor
	python3 bench/run.py build-release --portable=build-portable $(BENCH_FLAGS)

# The pictures of the documents (docs/pictures/NAME.svg), made afresh from
# their cases; the test suite checks that none is stale.
pictures: build
	python3 tests/docs/pictures.py --vano $(BUILD)/vano --write docs/pictures/*.case

# The links below the examples of docs/LANGUAGE.md that open each in the
# playground, made afresh; the test suite checks that none is stale.
doc-links:
	python3 tests/docs/playground_links.py --write docs/LANGUAGE.md

# The C++ sources as .clang-format lays them out: "make format" rewrites
# them so, "make format-check" names each file that differs and fails.
CLANG_FORMAT ?= clang-format-14
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h')
format:
	$(CLANG_FORMAT) -i $(FORMAT_FILES)

format-check:
	@differ=$$(printf '%s\n' $(FORMAT_FILES) | \
	  xargs -P $(JOBS) -I{} sh -c '$(CLANG_FORMAT) "$$1" | cmp -s - "$$1" || echo "$$1"' sh {}); \
	if [ -n "$$differ" ]; then \
	  printf 'not laid out as .clang-format says ("make format" rewrites them):\n%s\n' "$$differ"; exit 1; \
	fi; echo "format-check: $(words $(FORMAT_FILES)) files as .clang-format lays them out"

# clang-tidy with the checks of .clang-tidy over the programs and the unit
# tests, from the compile commands of a clang configuration in build-tidy
# (configured only, not built); any finding fails.
CLANG_TIDY ?= clang-tidy-14
TIDY_FILES = $(shell git ls-files 'src/*.cpp' 'tests/unit/*.cpp')
tidy:
	CXX=clang++-14 cmake -S . -B build-tidy -DCMAKE_BUILD_TYPE=Debug >/dev/null
	# The language server's hover texts, generated at build time.
	if grep -q vano_lsp_hover build-tidy/Makefile 2>/dev/null; then cmake --build build-tidy --target vano_lsp_hover >/dev/null; fi
	printf '%s\n' $(TIDY_FILES) | xargs -P $(JOBS) -n 1 $(CLANG_TIDY) -p build-tidy --quiet --warnings-as-errors='*'

# The WebAssembly build and the playground page, in build-web (Debian's
# emscripten; the npm packages of web/package-lock.json in web/node_modules:
# the JavaScript optimizer reads acorn from there). "make web-test" runs
# the module against the native program, then plays the page in Debian's
# Chromium, headless (skipped with a message where it cannot start), and
# takes build-web/web-demo.png, the demo's first screen (docs/web-demo.png
# is one of them).
WEB_NODE_PATH = $(CURDIR)/web/node_modules
web/node_modules/.package-lock.json: web/package-lock.json
	cd web && npm ci --no-audit --no-fund

web: web/node_modules/.package-lock.json
	NODE_PATH=$(WEB_NODE_PATH) emcmake cmake -S web -B build-web -DCMAKE_BUILD_TYPE=Release
	NODE_PATH=$(WEB_NODE_PATH) cmake --build build-web -j $(JOBS)

web-test: web build
	python3 tests/web/test_module.py --module build-web/vano.js --vano $(BUILD)/vano; \
	  rc=$$?; [ $$rc -eq 0 ] || [ $$rc -eq 77 ]
	NODE_PATH=$(WEB_NODE_PATH) node tests/web/browser.js --web build-web --vano $(BUILD)/vano --shot build-web/web-demo.png; \
	  rc=$$?; [ $$rc -eq 0 ] || [ $$rc -eq 77 ]

clean:
	rm -rf build-web build build-asan build-tsan build-fuzz build-release build-portable build-tidy
