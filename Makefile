# Set-up, build and run in one step each. `make run` starts the desktop app, `make test` runs
# every test, `make package` builds the Debian package; each first installs whatever Debian
# packages are missing.

# Packages the build, the package and the tests need (the asset tools are not among them: the
# generated images and sounds are committed). dpkg-dev and file serve CPack's dependency
# search; the validators and lintian check the installed tree and the package; faketime lets
# a test run the desktop program through minutes of a session in seconds.
PACKAGES := cmake g++ make pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev \
            libmpg123-dev libvorbis-dev libsamplerate0-dev libfontconfig-dev fonts-dejavu-core \
            libglib2.0-dev libpixman-1-dev \
            libsqlite3-dev nlohmann-json3-dev libgtest-dev libebur128-dev libportal-dev xvfb xauth \
            clang-format tzdata dpkg-dev file desktop-file-utils appstream lintian faketime \
            python3-icalendar
BENCH_PACKAGES := time
# The web build and its browser test: emscripten, the tools that unpack and prepare the
# libraries' Debian source packages (tcl makes SQLite's single-file source), chromium and node;
# brotli and gzip compress the site, fonttools trims the fonts to the glyphs the app shows, esbuild
# bundles the page's scripts (ES modules) into the page and the app's script; binaryen's
# wasm-split and wasm-opt move SQLite's code into a module of its own, fetched after the first
# frame; the app's JSON reader stands on nlohmann-json, which is header-only.
WEB_PACKAGES := emscripten binaryen nlohmann-json3-dev dpkg-dev xz-utils bzip2 tcl chromium nodejs \
                fonts-dejavu-core brotli gzip fonttools esbuild
# The browser test runs its phone walk in the three engines Debian ships beside chromium:
# Firefox ESR, and WebKitGTK through its WebDriver (which drives its MiniBrowser), both in a
# window on a virtual display (xvfb), with their sound going to a PulseAudio null sink.
WEB_TEST_PACKAGES := firefox-esr webkit2gtk-driver pulseaudio xvfb
ASSET_PACKAGES := python3 libebur128-1 sox libsox-fmt-mp3 lame vorbis-tools fluidsynth fluid-soundfont-gm \
                  espeak-ng librsvg2-bin imagemagick xdotool

SHELL := /bin/bash
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: setup run test build package bench format assets-setup clean web web-setup web-npm \
        test-web-setup serve-web test-web bench-web

# Installs only what dpkg does not list as installed, so a set-up machine needs no network.
define install_missing
	@missing=$$(for p in $(1); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing Debian packages:" $$missing; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi
endef

setup:
	$(call install_missing,$(PACKAGES))

build: setup
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

run: build
	./build/lumivara $(ARGS)

# Every test, then the lifetime-sensitive ones again under AddressSanitizer and
# UndefinedBehaviorSanitizer (the sound-file checks are left out there: they test no lifetime),
# and the mixer's tests under ThreadSanitizer (a small build of those alone).
test: setup web test-web-setup
	cmake --preset ci
	cmake --build --preset ci -j $(JOBS)
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	@# The run ends with CTest's summary line, repeated after the details of any failure.
	@set -o pipefail; ctest --preset tsan -j $(JOBS) 2>&1 | tee build-tsan/ctest.log; tsan=$$?; \
	  ctest --preset asan -j $(JOBS) 2>&1 | tee build-asan/ctest.log; asan=$$?; \
	  ctest --preset ci -j $(JOBS) 2>&1 | tee build-ci/ctest.log; status=$$?; \
	  grep -E 'tests passed|tests failed' build-ci/ctest.log | tail -1; \
	  if [ $$tsan -ne 0 ]; then \
	    echo "The ThreadSanitizer run failed (build-tsan/ctest.log):"; \
	    grep -E 'tests passed|tests failed' build-tsan/ctest.log | tail -1; exit 1; \
	  fi; \
	  if [ $$asan -ne 0 ]; then \
	    echo "The sanitizer run failed (build-asan/ctest.log):"; \
	    grep -E 'tests passed|tests failed' build-asan/ctest.log | tail -1; exit 1; \
	  fi; exit $$status

# Applies .clang-format to every C++ file; the tests fail on a file left unformatted.
format:
	tools/format.sh

# A Debian package of the release build: build-pkg/lumivara_VERSION_ARCH.deb.
package: setup
	cmake --preset package
	cmake --build --preset package -j $(JOBS)
	cd build-pkg && cpack -G DEB

bench: setup
	$(call install_missing,$(BENCH_PACKAGES))
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	bench/run.sh build-bench

# The app for browsers in build-web/. The C libraries are built once per machine into
# ${XDG_CACHE_HOME:-~/.cache}/lumivara-web/ (web/build-libs.sh), again when web/pins.txt changes.
WEB_ENV := NODE_PATH=/usr/share/nodejs
web-setup:
	$(call install_missing,$(WEB_PACKAGES))
	@# Node from outside Debian brings its own npm; Debian's node needs Debian's.
	@command -v npm >/dev/null || $(MAKE) --no-print-directory web-npm

web-npm:
	$(call install_missing,npm)

web: web-setup
	@prefix=$$(JOBS=$(JOBS) web/build-libs.sh) && \
	  $(WEB_ENV) emcmake cmake -S . -B build-emscripten -DCMAKE_BUILD_TYPE=Release \
	    -DLUMIVARA_WEB_PREFIX="$$prefix" -DLUMIVARA_WEB_SITE="$(CURDIR)/build-web" >/dev/null && \
	  $(WEB_ENV) cmake --build build-emscripten -j $(JOBS)

# puppeteer-core for the browser test (Chromium, Firefox), selenium-webdriver for its WebKit,
# lighthouse for the benchmark's accessibility audit, TypeScript and ESLint for the page's
# scripts, at the versions of web/test/package-lock.json
# (installed again whenever the lock file is newer than the last install).
test-web-setup: web-setup
	$(call install_missing,$(WEB_TEST_PACKAGES))
	@[ web/test/node_modules/.package-lock.json -nt web/test/package-lock.json ] || \
	  (cd web/test && npm ci --no-audit --no-fund --loglevel=error)

PORT ?= 8080
serve-web: web
	node web/serve.mjs build-web $(PORT)

# Bytes and time to the first frame, idle CPU against a page drawing at 60 fps, the semantics
# mirror's cost per change and Lighthouse's accessibility audit (headless chromium); then the
# first frame and the gongs' spacing in Chromium, Firefox and WebKit side by side.
bench-web: web test-web-setup
	node web/test/measure.mjs --site build-web

# Only the browser test (part of `make test` as well).
test-web: setup web test-web-setup
	cmake --preset ci
	cmake --build --preset ci -j $(JOBS) --target lumivara
	ctest --preset ci -R '^web_browser$$'

# The tools that regenerate images and sounds; never needed to build or test.
assets-setup:
	$(call install_missing,$(ASSET_PACKAGES))

clean:
	rm -rf build build-ci build-asan build-bench build-pkg build-emscripten build-web
