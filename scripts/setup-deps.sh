#!/usr/bin/env bash
# Installs the Debian packages Pairloom needs to build, run and test; installs only what is missing.
set -euo pipefail

packages=(
    cmake g++ pkg-config clang-format
    qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev
    qt6-charts-dev libqt6opengl6-dev
    xvfb xauth x11-utils procps socat fonts-dejavu-core dpkg-dev
    mdbtools mdbtools-dev
    libbenchmark-dev
    postgresql-15
)

missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
