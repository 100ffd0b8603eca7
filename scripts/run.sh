#!/usr/bin/env bash
# Installs what is missing, builds and starts Postrider.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
# The HTML editor's engine refuses to run its sandbox as root.
[[ $(id -u) -ne 0 ]] || export QTWEBENGINE_DISABLE_SANDBOX=1
exec "$build/bin/postrider" "$@"
