#!/usr/bin/env bash
# Installs what is missing, builds, and starts Pairloom. When nothing is configured yet, it first
# writes the demo database and its settings, so a first-time user sees the program at work.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-deps.sh" --programs
build=${BUILD_DIR:-$root/build}
echo "Building Pairloom in $build (only what changed)..."
# Only the programs: the tests and benchmarks are built by scripts/test.sh.
if ! log=$(BUILD_DIR=$build "$root/scripts/build.sh" --target pairloom pairloom-cli \
    pairloom-mdb-reader 2>&1); then
    echo "$log"
    echo "The build failed; the messages above say why."
    exit 1
fi

settings_dir="${XDG_CONFIG_HOME:-$HOME/.config}/Pairloom"
if [ ! -f "$settings_dir/dbase_settings.plf" ]; then
    data_dir="${XDG_DATA_HOME:-$HOME/.local/share}/Pairloom"
    mkdir -p "$data_dir"
    echo "No database configured: writing the demo database $data_dir/demo.sqlite"
    "$build/src/app/pairloom-cli" demo-database "$data_dir/demo.sqlite" --settings-dir "$settings_dir"
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting Pairloom under Xvfb"
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$build/src/app/pairloom" "$@"
fi
exec "$build/src/app/pairloom" "$@"
