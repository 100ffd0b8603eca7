#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with ctest (offscreen).
# Extra arguments go to ctest, e.g. `scripts/test.sh -R recipients_`.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
# The fuzz targets are built with clang and each passes its seeds once, so that
# neither a missing source nor a seed that crashes goes unseen.
FUZZ_BUILD_DIR="$build/fuzz" "$root/bench/fuzz/run.sh" --check
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
