#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs one of them. The first
# argument names the target (message, the default, or any fuzz_<name> of
# bench/fuzz/CMakeLists.txt); the rest go to libFuzzer:
#   bench/fuzz/run.sh message -max_total_time=4000
#   bench/fuzz/run.sh message -jobs=4 -workers=4
# Seeds come from bench/fuzz/seeds/<name> (the message target's from bench/fuzz/seeds);
# the growing corpus and any crash stay in build-fuzz/ (outside git), one folder each
# per target. Every worker process makes its own scratch folder under
# build-fuzz/work-<name>/, or under FUZZ_WORK when set (a memory file system such as
# /dev/shm spares the disk the syncs of every write), so parallel jobs never share files.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
name=message
if [[ $# -gt 0 && "$1" != -* ]]; then
    name="$1"
    shift
fi
target="$out/fuzz_$name"
seeds="$root/bench/fuzz/seeds/$name"
[[ "$name" == message ]] && seeds="$root/bench/fuzz/seeds"
CXX=clang++ cmake -S "$root/bench/fuzz" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" --parallel 3 --target "fuzz_$name"
mkdir -p "$out/corpus-$name" "$out/crashes-$name" "$out/work-$name"
export FUZZ_WORK="${FUZZ_WORK:-$out/work-$name}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
cd "$out"
exec "$target" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
    -artifact_prefix="$out/crashes-$name/" "$@" "$out/corpus-$name" "$seeds"
