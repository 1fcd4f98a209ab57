#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, everything under the address
# and undefined-behaviour sanitizers, in build-fuzz, and runs each target for
# FUZZ_SECONDS (default 60) from its committed seed corpus and regression
# inputs, the three at once. Fails on any finding; the input that found it is
# left in build-fuzz/findings/<target>/ (add it to
# tests/fuzz/regressions/<target>/ with the fix). Also fails when a target
# runs fewer than FUZZ_MIN_RATE (default 100) inputs per second: a harness
# that slow explores next to nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
min_rate=${FUZZ_MIN_RATE:-100}
targets=(state_restore session_script parameter_text)

CC=clang CXX=clang++ cmake -S . -B "$build" -DVESK_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize-coverage-ignorelist=$PWD/tests/fuzz/coverage_ignore.txt"
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

# libFuzzer puts libstdc++ before the shared sanitizer runtime; that order is harmless.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:verify_asan_link_order=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/fuzz-work/$t" "$build/findings/$t"
  "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$t/" \
    "$build/fuzz-work/$t" $(ls -d "tests/fuzz/corpus/$t" "tests/fuzz/regressions/$t" 2>/dev/null) >"$build/fuzz-$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-$t.log" | grep -o '[0-9]*$')
    rate=$(grep -m1 -o 'stat::average_exec_per_sec: *[0-9]*' "$build/fuzz-$t.log" | grep -o '[0-9]*$')
    echo "fuzz_$t: no finding in ${seconds}s ($runs runs, $rate inputs/s)"
    if [ "${rate:-0}" -lt "$min_rate" ]; then
      failed=1
      echo "fuzz_$t: fewer than $min_rate inputs/s: the harness has slowed down"
    fi
  else
    failed=1
    echo "fuzz_$t: FINDING (log: $build/fuzz-$t.log)"
    grep -v '^vst3: ' "$build/fuzz-$t.log" | tail -60
  fi
done
exit $failed
