#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs one of them. The first
# argument names the target (message, the default, or any fuzz_<name> of
# bench/fuzz/CMakeLists.txt); the rest go to libFuzzer:
#   bench/fuzz/run.sh message -max_total_time=4000
#   bench/fuzz/run.sh message -jobs=4 -workers=4
#   bench/fuzz/run.sh --check   (builds every target and runs each once over its seeds)
# Seeds come from bench/fuzz/seeds/<name> (the message target's from bench/fuzz/seeds);
# the growing corpus and any crash stay in build-fuzz/ (outside git), one folder each
# per target. Every worker process makes its own scratch folder under
# build-fuzz/work-<name>/, or under FUZZ_WORK when set (a memory file system such as
# /dev/shm spares the disk the syncs of every write), so parallel jobs never share files.
# Inputs may be long from the start (-len_control=0): the import reads a file in pieces
# of 64 KiB, and only an input longer than a piece reaches the seams between them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
targets=(message references update importreader)

configure() {
    CXX=clang++ cmake -S "$root/bench/fuzz" -B "$out" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
}

seedsOf() {
    if [[ "$1" == message ]]; then
        echo "$root/bench/fuzz/seeds"
    else
        echo "$root/bench/fuzz/seeds/$1"
    fi
}

# The longest input: three pieces and a little for the import's reader, whose seams
# matter; the other parsers need no more than a piece.
maxLenOf() {
    if [[ "$1" == importreader ]]; then
        echo $((3 * 65536 + 16))
    else
        echo 65536
    fi
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"

if [[ "${1:-}" == --check ]]; then
    # For the test run: every target builds, and each seed passes once.
    configure
    cmake --build "$out" --parallel "$(nproc)"
    for name in "${targets[@]}"; do
        mkdir -p "$out/work-$name"
        FUZZ_WORK="$out/work-$name" "$out/fuzz_$name" -runs=0 -len_control=0 \
            -max_len="$(maxLenOf "$name")" -timeout=60 -rss_limit_mb=2048 \
            -artifact_prefix="$out/crash-$name-" "$(seedsOf "$name")" 2>"$out/check-$name.log" ||
            { tail -n 40 "$out/check-$name.log" >&2; echo "fuzz_$name failed on its seeds" >&2; exit 1; }
        echo "fuzz_$name: $(find "$(seedsOf "$name")" -type f | wc -l) seeds passed"
    done
    exit 0
fi

name=message
if [[ $# -gt 0 && "$1" != -* ]]; then
    name="$1"
    shift
fi
target="$out/fuzz_$name"
seeds="$(seedsOf "$name")"
configure
cmake --build "$out" --parallel 3 --target "fuzz_$name"
mkdir -p "$out/corpus-$name" "$out/crashes-$name" "$out/work-$name"
export FUZZ_WORK="${FUZZ_WORK:-$out/work-$name}"
cd "$out"
exec "$target" -max_len="$(maxLenOf "$name")" -len_control=0 -timeout=20 -rss_limit_mb=2048 \
    -artifact_prefix="$out/crashes-$name/" "$@" "$out/corpus-$name" "$seeds"
