#!/bin/sh
# Copies the pendant's fonts into Font/: Lato (SIL Open Font License 1.1, Debian package
# fonts-lato) under the file names the program registers. The program maps the family name
# "esamanru" that every style sheet uses onto the family these files register.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out="${1:-$here/../../Font}"
src=/usr/share/fonts/truetype/lato
if [ ! -f "$src/Lato-Medium.ttf" ]; then
    echo "copy_fonts: $src/Lato-Medium.ttf is missing; install the Debian package fonts-lato (scripts/setup)" >&2
    exit 1
fi
mkdir -p "$out"
cp "$src/Lato-Light.ttf" "$out/esamanru-Light.ttf"
cp "$src/Lato-Medium.ttf" "$out/esamanru-Medium.ttf"
cp "$src/Lato-Bold.ttf" "$out/esamanru-Bold.ttf"
cp /usr/share/doc/fonts-lato/copyright "$out/LICENSE-Lato.txt"
echo "copy_fonts: wrote $out"
