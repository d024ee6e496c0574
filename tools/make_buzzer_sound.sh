#!/bin/sh
# Makes the pendant's buzzer sound dist/Buzzer_Sound.mp3: two short 2.4 kHz beeps, about
# 0.4 s in all. Needs sox with MP3 support (Debian: sox libsox-fmt-mp3, in scripts/setup).
# Usage: tools/make_buzzer_sound.sh [output file]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$root/dist/Buzzer_Sound.mp3"}
mkdir -p "$(dirname "$out")"
# A tone and a pause, twice; the short fades keep the speaker from clicking.
sox -n -r 44100 -c 1 -C 96 "$out" \
    synth 0.15 sine 2400 fade q 0.01 0.15 0.01 pad 0 0.05 repeat 1 vol 0.8
echo "wrote $out ($(soxi -D "$out") s)"
