#!/bin/sh
# Writes the third-party licence list the about card's licence page shows, from the Debian
# copyright files of the libraries the application links and the fonts and programs it uses.
# Run again when a dependency is added; the output is committed.
set -eu
out="${1:-$(dirname "$0")/../../src/presentation/screens/settings/third_party_licences.txt}"
entries="
Qt 6|libqt6core6
Qt SVG|libqt6svg6
Qt WebSockets|libqt6websockets6
OpenSSL|libssl3
Argon2|libargon2-1
zlib|zlib1g
libzip|libzip4
libqrencode|libqrencode4
giflib|libgif7
JSON for Modern C++|nlohmann-json3-dev
FFmpeg|ffmpeg
Inter (font)|fonts-inter
Material Design Icons (font)|fonts-material-design-icons-iconfont
"
: >"$out"
echo "$entries" | while IFS='|' read -r name package; do
    [ -n "$name" ] || continue
    file="/usr/share/doc/$package/copyright"
    [ -f "$file" ] || { echo "missing $file" >&2; exit 1; }
    printf '@@ %s\n' "$name" >>"$out"
    # The packagers' "Comment:" fields (with their indented continuation lines) are notes about
    # the packaging, not licence terms: left out.
    awk '/^Comment:/ { skip = 1; next } skip && /^[ \t]/ { next } { skip = 0; print }' \
        "$file" >>"$out"
    printf '\n' >>"$out"
done
