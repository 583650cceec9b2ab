# Quorvel: `make run` starts the program, `make test` runs every test.
# On a fresh Debian machine as root, the targets install what they need first.

SHELL := /bin/bash
BUILD := build
ASAN_BUILD := build/asan
WINDOWS_BUILD := build/windows
WINDOWS_BUILD_TYPE := Release
JOBS ?= $(shell nproc)

DEB_PACKAGES := build-essential cmake pkg-config git libgtest-dev libgmock-dev libbenchmark-dev \
  rapidjson-dev libwebkit2gtk-4.1-dev xvfb xauth xdotool chromium webkit2gtk-driver librsvg2-bin \
  imagemagick ghostscript nodejs npm
# For make test-windows, installed without wine's recommendations (32-bit
# wine, fonts, sound), which running console tests does not need.
WINDOWS_DEB_PACKAGES := g++-mingw-w64-x86-64-posix wine wine64 googletest

.PHONY: all run build test deps deps-deb deps-npm web native native-asan native-windows \
  test-native test-web test-e2e test-window test-windows bench clean

all: build

# The packages of a list that are not installed yet.
missing_of = $$(for p in $(1); do \
    if [ "$$p" = nodejs ] || [ "$$p" = npm ]; then command -v $${p/nodejs/node} >/dev/null || echo $$p; \
    else dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; fi; done)

# Installs only what is missing, so repeated runs cost a dpkg query.
deps-deb:
	@missing=$(call missing_of,$(DEB_PACKAGES)); windows=$(call missing_of,$(WINDOWS_DEB_PACKAGES)); \
	if [ -n "$$missing$$windows" ]; then \
	  echo "installing:" $$missing $$windows; \
	  if [ "$$(id -u)" != 0 ]; then echo "run as root, or install: $$missing $$windows" >&2; exit 1; fi; \
	  export DEBIAN_FRONTEND=noninteractive; apt-get update -qq && \
	  { [ -z "$$missing" ] || apt-get install -y -qq $$missing >/dev/null; } && \
	  { [ -z "$$windows" ] || apt-get install -y -qq --no-install-recommends $$windows >/dev/null; }; \
	fi

web/node_modules/.package-lock.json: web/package-lock.json
	cd web && npm ci --no-audit --no-fund

deps-npm: web/node_modules/.package-lock.json

deps: deps-deb deps-npm

web: deps
	cd web && npm run build

native: web
	cmake -S native -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

build: native

run: build
	./$(BUILD)/bin/quorvel

# Tests: the native ones built with AddressSanitizer and UBSan, window tests
# under a virtual display, the page's unit tests and its end-to-end tests.
native-asan: web
	cmake -S native -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON -DQUORVEL_BENCH=OFF >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-native: native-asan
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE window

test-window: build
	cd $(BUILD) && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -L window

test-web: deps
	cd web && npm run typecheck && npm test

test-e2e: build
	cd web && QUORVEL_BIN_DIR=$(CURDIR)/$(BUILD)/bin npm run e2e

# The store, platform, lib, quorvel-cmd and the native tests cross-built for
# 64-bit Windows (no window program: its web view is not built here).
native-windows: deps-deb
	cmake -S native -B $(WINDOWS_BUILD) --toolchain $(CURDIR)/native/cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=$(WINDOWS_BUILD_TYPE) -DQUORVEL_SHELL=OFF -DQUORVEL_BENCH=OFF >/dev/null
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# They run under wine in a prefix of their own, removed afterwards. The wine
# server and wineboot start first, with their streams redirected: otherwise
# every test waits seconds for them. Without mscoree and mshtml, wineboot
# offers to install none of wine's add-ons. Every wine start has address
# space randomisation off, as in native/cmake/mingw-w64-x86_64.cmake.
test-windows: native-windows
	@prefix=$$(mktemp -d /tmp/quorvel-wine-XXXXXX); \
	export WINEPREFIX=$$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="; \
	trap 'wineserver -k >/dev/null 2>&1; wineserver -w; rm -rf "$$prefix"' EXIT; \
	wineserver -p </dev/null >/dev/null 2>&1; \
	setarch -R wineboot -i </dev/null >/dev/null 2>&1; \
	cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS); status=$$?; \
	grep -h '^\[  PASSED  \] [0-9]* test' Testing/Temporary/LastTest.log | \
	  awk '{ n += $$4 } END { print n " tests passed under wine" }'; \
	exit $$status

test: test-native test-window test-web test-e2e test-windows

# startup_bench opens windows, so every benchmark runs under a virtual display.
bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; xvfb-run -a -s "-screen 0 1280x1024x24" $$b; done

clean:
	rm -rf build web/dist
