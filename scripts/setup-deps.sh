#!/usr/bin/env bash
# Installs the Debian packages Pairloom needs to build, run and test; installs only what is missing.
# With --programs, only what building and running the programs needs.
set -euo pipefail

# What building and running the programs needs.
packages=(
    cmake make ninja-build g++ pkg-config
    qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev libpq-dev
    qt6-charts-dev libqt6opengl6-dev
    xvfb xauth fonts-dejavu-core
    mdbtools mdbtools-dev
    libhts-dev
)
# What the tests, benchmarks, formatting and packaging need besides.
programs_only=0
[ "${1:-}" = --programs ] && programs_only=1
if [ $programs_only = 0 ]; then
    packages+=(
        clang-format x11-utils xdotool procps socat dpkg-dev python3
        libbenchmark-dev poppler-utils
        postgresql-15
        locales
    )
fi

missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if [ ${#missing[@]} -ne 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi

[ $programs_only = 1 ] && exit 0

# The board, recording and settings tests also run under a locale whose decimal separator is a
# comma.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "Generating the de_DE.UTF-8 locale"
    if ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
        echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    fi
    $sudo locale-gen >/dev/null
fi
