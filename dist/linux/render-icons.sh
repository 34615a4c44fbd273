#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the PNG sizes of the program icon from its scalable drawing, into the
# hicolor layout the icons are installed in. Run it after changing the SVG and
# commit the PNGs it writes. Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

id=de.fernpult.Fernpult
svg=icons/hicolor/scalable/apps/$id.svg

if ! command -v rsvg-convert >/dev/null; then
    echo "rsvg-convert not found; install it with: apt-get install librsvg2-bin" >&2
    exit 1
fi

for size in 16 32 48 64 128 256; do
    dir=icons/hicolor/${size}x${size}/apps
    mkdir -p "$dir"
    rsvg-convert --width "$size" --height "$size" --output "$dir/$id.png" "$svg"
    echo "$dir/$id.png"
done
