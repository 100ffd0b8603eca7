#!/usr/bin/env bash
# Installs what is missing, builds the program and the files it ships with, and
# starts it. The tests and benchmarks are scripts/build.sh's and scripts/test.sh's.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
# The postrider target brings the shipped Group.mdb with it; the other shipped
# files are copied into the program folder when the build is configured.
cmake --build "$build" --parallel "$(nproc)" --target postrider
# The HTML editor's engine refuses to run its sandbox as root.
[[ $(id -u) -ne 0 ]] || export QTWEBENGINE_DISABLE_SANDBOX=1
exec "$build/bin/postrider" "$@"
