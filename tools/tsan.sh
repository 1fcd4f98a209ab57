#!/usr/bin/env bash
# Builds with the thread sanitizer in build-tsan and runs the thread tests:
# the compressor driven by its audio, editor, controller and state threads at
# once, and 64 instances processed on 8 threads. Fails on any race report,
# deadlock or failing check.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build-tsan}
targets=(vesk_reliability_thread_tests vesk_reliability_instance_tests)

cmake -S . -B "$build" -DVESK_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
for t in "${targets[@]}"; do
  "$build/tests/reliability/$t"
done
