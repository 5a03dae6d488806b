# Quick start: `make run` or `make test` on a fresh Debian 12 machine.
# Both install any missing Debian package first (with sudo when not root);
# `make lounge` installs only the server's.

# The lounge server alone, which uses no Qt.
SERVER_PACKAGES := cmake g++ make pkg-config libasio-dev libsqlite3-dev libsodium-dev libcli11-dev libspdlog-dev
# The program, its tests and their tools.
CLIENT_PACKAGES := qt6-base-dev qt6-multimedia-dev xvfb libgtest-dev libgmock-dev libbenchmark-dev \
                   fonts-ipafont-gothic clang-format python3
PACKAGES := $(SERVER_PACKAGES) $(CLIENT_PACKAGES)
SCREENSHOT_PACKAGES := xvfb xauth xdotool
# clang and its runtime libraries (libFuzzer, the sanitizers) for the fuzz build.
FUZZ_PACKAGES := clang-14 libclang-rt-14-dev

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE_DIR := build/release
# The lounge server alone, without Qt: `make lounge`'s tree.
LOUNGE_DIR := build/lounge
TEST_DIR := build/asan
# The sanitizer build runs the plain forms of the computer player's hot
# routines; this optimised one, a portable release build with the run-time
# forms, builds the program, runs the computer player's tests once per form
# this processor has, checks the forms' and the baseline's objects (CTest
# label cpu-forms) and compiles (never runs) the benchmarks.
CPU_TEST_DIR := build/release-cpu
CPU_BENCH_TARGETS := bench_cpu_core bench_ffo bench_search bench_tournament
# The server alone under ThreadSanitizer: it runs a relay thread and a store
# thread, and its tests run here as well as in the sanitizer build.
TSAN_DIR := build/tsan
FUZZ_DIR := build/fuzz
# `make fuzz` runs every target for FUZZ_SECONDS and/or FUZZ_RUNS (all at
# once); `make test` runs each briefly from its corpus. FUZZ_TARGETS picks
# targets by name (default all), FUZZ_CPUS pins them to a taskset core list,
# FUZZ_JOBS runs that many processes per target with FUZZ_RUNS split among
# them.
FUZZ_SECONDS ?=
FUZZ_RUNS ?=
FUZZ_TARGETS ?=
FUZZ_CPUS ?=
FUZZ_JOBS ?= 1
FUZZ_SMOKE_SECONDS ?= 2
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps lounge-deps build run lounge test bench resources screenshot-deps clean fuzz-deps fuzz-build fuzz fuzz-smoke format stress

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

lounge-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(SERVER_PACKAGES)"

screenshot-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(SCREENSHOT_PACKAGES)"

fuzz-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(FUZZ_PACKAGES)"

fuzz-build: deps fuzz-deps
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE= -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DQVO_FUZZ=ON -DQVO_BUILD_TESTS=OFF -DQVO_BUILD_BENCH=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_all

fuzz: fuzz-build
	FUZZ_SECONDS="$(FUZZ_SECONDS)" FUZZ_RUNS="$(FUZZ_RUNS)" FUZZ_TARGETS="$(FUZZ_TARGETS)" \
	  FUZZ_CPUS="$(FUZZ_CPUS)" FUZZ_JOBS="$(FUZZ_JOBS)" tools/run-fuzz.sh $(FUZZ_DIR)/fuzz

# Each target over its seed corpus and then a few seconds of mutation; a
# parser change that crashes on a known input fails here.
fuzz-smoke: fuzz-build
	FUZZ_SMOKE=1 FUZZ_SECONDS="$(FUZZ_SMOKE_SECONDS)" FUZZ_TARGETS="$(FUZZ_TARGETS)" tools/run-fuzz.sh $(FUZZ_DIR)/fuzz

# Only the program: the benchmarks in the same tree are `make bench`'s to
# build, so a newcomer's first start waits for nothing else.
build: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DQVO_BUILD_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target quelvar-online

# Plays on this machine: the lounge server on 127.0.0.1, two computer
# opponents (levels 2 and 20) and the program pointed at that lounge; closing
# the program ends the rest (tools/run-local.sh).
run: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DQVO_BUILD_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target quelvar-online quelvar-lounge
	tools/run-local.sh $(RELEASE_DIR)

# The lounge server alone, in the foreground, for hosting a lounge for others
# (README: "Running a lounge for others"): only the server's packages and a
# tree without Qt. LOUNGE_ARGS goes to it, e.g.
# make lounge LOUNGE_ARGS="--address 0.0.0.0".
LOUNGE_ARGS ?=
lounge: lounge-deps
	cmake -S . -B $(LOUNGE_DIR) -DCMAKE_BUILD_TYPE=Release -DQVO_SERVER_ONLY=ON -DQVO_BUILD_TESTS=OFF -DQVO_BUILD_BENCH=OFF
	cmake --build $(LOUNGE_DIR) -j $(JOBS) --target quelvar-lounge
	./$(LOUNGE_DIR)/server/quelvar-lounge $(LOUNGE_ARGS)

test: deps fuzz-smoke
	cmake -S . -B $(CPU_TEST_DIR) -DCMAKE_BUILD_TYPE=Release -DQVO_CPU_ARCH=x86-64-v2 -DQVO_WERROR=ON
	cmake --build $(CPU_TEST_DIR) -j $(JOBS) --target test_cpu quelvar-online $(CPU_BENCH_TARGETS)
	cd $(CPU_TEST_DIR) && ctest -L cpu-forms --output-on-failure
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DQVO_SANITIZE=ON -DQVO_BUILD_BENCH=OFF -DQVO_WERROR=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DQVO_SERVER_ONLY=ON -DQVO_TSAN=ON -DQVO_WERROR=ON
	cmake --build $(TSAN_DIR) -j $(JOBS)
	cd $(TSAN_DIR) && ctest --output-on-failure -j $(JOBS)

# Every test program of the sanitizer build in many copies at once, with
# busy loops beside them; lists each test that failed even once. STRESS_COPIES,
# STRESS_ROUNDS, STRESS_BUSY, STRESS_PROGRAMS, STRESS_FILTER, STRESS_REPEAT
# and STRESS_TIMEOUT are passed on (see tools/stress-tests.sh), which builds
# only the programs it runs.
stress: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DQVO_SANITIZE=ON -DQVO_BUILD_BENCH=OFF -DQVO_WERROR=ON
	STRESS_JOBS=$(JOBS) tools/stress-tests.sh $(TEST_DIR)

# Rewrites every C++ file as the format check (CTest test "format") wants it.
format:
	tools/check-format.sh . --fix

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
