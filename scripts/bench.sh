#!/usr/bin/env bash
# Installs what the benchmarks need, builds, and runs one benchmark:
#   scripts/bench.sh postrider_bench_recipients 1000000
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh" "$root/scripts/packages.txt" "$root/scripts/bench-packages.txt"
"$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
[[ $(id -u) -ne 0 ]] || export QTWEBENGINE_DISABLE_SANDBOX=1
[[ $# -gt 0 ]] || { ls "$build/bench"; exit 0; }
name="$1"; shift
exec "$build/bench/$name" "$@"
