#!/usr/bin/env bash
# Configures and builds Pairloom into BUILD_DIR (default: build): everything, or the targets
# named after --target (arguments go to cmake --build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" "$@"
