# Quorvel: `make run` starts the program, `make test` runs every test.
# On a fresh Debian machine as root, the targets install what they need first.

SHELL := /bin/bash
BUILD := build
ASAN_BUILD := build/asan
JOBS ?= $(shell nproc)

DEB_PACKAGES := build-essential cmake pkg-config git libgtest-dev libgmock-dev libbenchmark-dev \
  rapidjson-dev libwebkit2gtk-4.1-dev xvfb xauth xdotool chromium webkit2gtk-driver librsvg2-bin \
  imagemagick nodejs npm

.PHONY: all run build test deps deps-deb deps-npm web native native-asan \
  test-native test-web test-e2e test-window bench clean

all: build

# Installs only what is missing, so repeated runs cost a dpkg query.
deps-deb:
	@missing=$$(for p in $(DEB_PACKAGES); do \
	    if [ "$$p" = nodejs ] || [ "$$p" = npm ]; then command -v $${p/nodejs/node} >/dev/null || echo $$p; \
	    else dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; fi; done); \
	if [ -n "$$missing" ]; then \
	  echo "installing:" $$missing; \
	  if [ "$$(id -u)" != 0 ]; then echo "run as root, or install: $$missing" >&2; exit 1; fi; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null; \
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

test: test-native test-window test-web test-e2e

# startup_bench opens windows, so every benchmark runs under a virtual display.
bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; xvfb-run -a -s "-screen 0 1280x1024x24" $$b; done

clean:
	rm -rf build web/dist
