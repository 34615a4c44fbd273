#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs everything the program needs to build, run and be tested, from
# Debian's packages. Safe to run again: it only installs what is missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ python3 ccache pkg-config clang-format clang-tidy
    clang libclang-rt-14-dev
    qt6-base-dev qt6-webengine-dev libqt6webenginecore6-bin
    libcapi20-3 libcapi20-dev
    iso-codes gettext
    desktop-file-utils appstream dpkg-dev file lintian
    qt6-translations-l10n
    xvfb xauth openbox x11-utils
    weston qt6-wayland
    dbus-daemon dbus-bin dunst
    fonts-dejavu-core
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
