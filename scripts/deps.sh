#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test fieldmap, if any are missing.
# Runs apt-get as root, through sudo when started as another user.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev libgl-dev
    libgtest-dev libbenchmark-dev
    clang-format
    libqt6svg6 desktop-file-utils dpkg-dev
    libx11-dev xvfb xdotool x11-utils x11-xkb-utils imagemagick
    g++-aarch64-linux-gnu qemu-user
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
