#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer and runs them, then
# builds the libFuzzer targets with clang and runs each for a fixed time (PIPSEG_FUZZ_SECONDS,
# default 30; new inputs go to the build tree). PIPSEG_JOBS sets the number of parallel jobs
# (default: every core). The Debian packages the build and the tests need are installed first
# when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh test
jobs=${PIPSEG_JOBS:-$(nproc)}
fuzz_seconds=${PIPSEG_FUZZ_SECONDS:-30}

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" -DPIPSEG_SANITIZE=ON
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 900

CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIPSEG_SANITIZE=ON \
  -DPIPSEG_TESTS=OFF -DPIPSEG_BENCH=OFF -DPIPSEG_FUZZ=ON -DPIPSEG_FUZZ_SECONDS="$fuzz_seconds"
cmake --build build/fuzz -j "$jobs" --target fuzz_exports fuzz_segment
ctest --test-dir build/fuzz --output-on-failure
