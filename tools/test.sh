#!/usr/bin/env bash
# Builds and runs every test. BUILD_DIR and CMAKE_ARGS select another build,
# for example the sanitizer build that CI runs as well.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
# shellcheck disable=SC2086
cmake -S . -B "$build" ${CMAKE_ARGS:-}
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
