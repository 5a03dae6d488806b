# Quick start: `make run` or `make test` on a fresh Debian 12 machine.
# Both install any missing Debian package first (with sudo when not root).

PACKAGES := cmake g++ make pkg-config qt6-base-dev qt6-multimedia-dev \
            libgtest-dev libgmock-dev libbenchmark-dev fonts-ipafont-gothic
SCREENSHOT_PACKAGES := xvfb xauth xdotool x11-apps

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE_DIR := build/release
TEST_DIR := build/asan
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps build run test bench resources screenshot-deps clean

all: build

# Installs only what is missing, so a machine that has everything is not touched.
deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi

screenshot-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(SCREENSHOT_PACKAGES)"

build: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DQVO_BUILD_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build
	./$(RELEASE_DIR)/src/quelvar-online

test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DQVO_SANITIZE=ON -DQVO_BUILD_BENCH=OFF
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	@for b in $(RELEASE_DIR)/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done

# Draws the pictures and synthesises the sounds again into resources/. The
# generated files are committed, so this is needed only after changing the
# generator.
resources: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target qvo-make-resources
	QT_QPA_PLATFORM=offscreen ./$(RELEASE_DIR)/resources/qvo-make-resources resources

clean:
	rm -rf build
