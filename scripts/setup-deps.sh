#!/usr/bin/env bash
# Installs the Debian packages Pairloom needs to build, run and test; installs only what is missing.
set -euo pipefail

packages=(
    cmake g++ pkg-config clang-format
    qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev libpq-dev
    qt6-charts-dev libqt6opengl6-dev
    xvfb xauth x11-utils xdotool procps socat fonts-dejavu-core dpkg-dev python3
    mdbtools mdbtools-dev
    libbenchmark-dev
    poppler-utils
    postgresql-15
    locales
)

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

# The board, recording and settings tests also run under a locale whose decimal separator is a
# comma.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "Generating the de_DE.UTF-8 locale"
    if ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
        echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    fi
    $sudo locale-gen >/dev/null
fi
