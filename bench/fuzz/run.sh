#!/usr/bin/env bash
# Builds the message parser's fuzz target with clang into build-fuzz/ and runs it on
# one core. Seeds come from bench/fuzz/seeds; the growing corpus and any crash stay
# in build-fuzz/ (outside git). Extra arguments go to libFuzzer:
#   bench/fuzz/run.sh -max_total_time=4000
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
CXX=clang++ cmake -S "$root/bench/fuzz" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" --parallel 3
mkdir -p "$out/corpus" "$out/crashes" "$out/work"
export FUZZ_WORK="$out/work"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
cd "$out"
exec "$out/fuzz_message" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
    -artifact_prefix="$out/crashes/" "$@" "$out/corpus" "$root/bench/fuzz/seeds"
