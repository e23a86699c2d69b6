#!/usr/bin/env bash
# Configures and builds Pairloom into BUILD_DIR (default: build): everything, or the targets
# named after --target (arguments go to cmake --build). With PAIRLOOM_SANITIZE=1 it builds with
# AddressSanitizer and UndefinedBehaviorSanitizer into BUILD_DIR (default: build-sanitize).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# A new build folder uses Ninja, which keeps both cores busier than Make does; a folder
# configured before keeps the generator it has.
generator() {
    if [ ! -f "$1/CMakeCache.txt" ] && command -v ninja >/dev/null; then
        echo "-GNinja"
    fi
}
if [ "${PAIRLOOM_SANITIZE:-0}" = 1 ]; then
    build=${BUILD_DIR:-$root/build-sanitize}
    flags="-O1 -g1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
    cmake -S "$root" -B "$build" $(generator "$build") -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS=$flags" \
        "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
    cmake --build "$build" -j "$(nproc)" "$@"
    exit 0
fi
build=${BUILD_DIR:-$root/build}
# Line tables (-g1) rather than full debug information: backtraces keep their functions and
# lines, and objects are a fifth of the size, so compiling and linking take less time.
cmake -S "$root" -B "$build" $(generator "$build") -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" >/dev/null
cmake --build "$build" -j "$(nproc)" "$@"
