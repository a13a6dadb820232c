#!/usr/bin/env bash
# Makes the party game's resources under resources/res_tavro/data_lumo/ from nothing downloaded:
# sounds with sox (and ffmpeg for the MP3 music); pictures, as the game's screens come, with
# ImageMagick and DejaVu fonts the way scripts/make-pictures.sh draws them. The output is
# committed, so a clean clone runs the game without these tools. Every run writes the same bytes:
# fixed synthesis parameters, sox in repeatable mode (seeded noise, no dither), ffmpeg bit-exact
# without metadata.
set -euo pipefail
cd "$(dirname "$0")/.."
data=resources/res_tavro/data_lumo
sound=$data/sound
mkdir -p "$sound"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# sox in repeatable mode without dither: <sox arguments...>
rsox() {
    sox -R -D "$@"
}

# A short effect, 22,050 Hz mono 16-bit, its peak at -6 dB: <uid> <sox effects...> applied to
# silence.
effect() {
    local uid=$1
    shift
    rsox -n -r 22050 -c 1 -b 16 "$sound/$uid.wav" "$@" norm -6
}

# A sequence of tones joined into one effect: <uid> <shape> <seconds per note> <notes...>
tones() {
    local uid=$1 shape=$2 length=$3
    shift 3
    local parts=() i=0
    for note in "$@"; do
        rsox -n -r 22050 -c 1 -b 16 "$work/$uid-$i.wav" synth "$length" "$shape" "$note" fade q 0.005 "$length" 0.04
        parts+=("$work/$uid-$i.wav")
        i=$((i + 1))
    done
    rsox "${parts[@]}" "$sound/$uid.wav" norm -6
}

# Buttons, check boxes and turns.
effect bbtn synth 0.05 sine 1200 fade q 0.002 0.05 0.03
effect bchk synth 0.04 square 900 fade q 0.002 0.04 0.02
tones turn sine 0.15 E5 A5
# Liar's Dice: a challenge, a bid, the dice shaking.
effect liar synth 0.5 sawtooth 600:200 tremolo 12 60 fade q 0.01 0.5 0.1
effect bid_ synth 0.12 sine 500:900 fade q 0.005 0.12 0.04
effect roll synth 0.8 brownnoise tremolo 18 90 highpass 400 fade q 0.02 0.8 0.1
# Black Jack: chips, a dealt card and each outcome.
effect chp0 synth 0.06 triangle 2000 fade q 0.001 0.06 0.05
effect chpC synth 0.3 triangle 1800 tremolo 25 100 fade q 0.001 0.3 0.1
effect card synth 0.15 pinknoise highpass 2000 fade q 0.01 0.15 0.1
effect bust synth 0.5 sawtooth 150:90 vol 0.5 lowpass 1200 fade q 0.01 0.5 0.15
tones bjBJ square 0.12 C5 E5 G5 C6
tones win_ sine 0.12 C5 E5 G5
tones lose sine 0.25 G4 D4
tones safe sine 0.15 A5 A5

# The sound list: one line per effect, the name relative to the resource root.
{
    echo "// Made by scripts/make-game-resources.sh; do not edit."
    for uid in bbtn bchk turn liar bid_ roll chp0 chpC card bust bjBJ win_ lose safe; do
        echo "*SOUND '$uid' \"data_lumo/sound/$uid.wav\""
    done
} >"$sound/effect.txt"

# Background music, a few seconds each: <name> <kb/s> <shape> <seconds per note> <notes...>,
# the melody over a bass an octave and a fifth down.
music() {
    local name=$1 rate=$2 shape=$3 length=$4
    shift 4
    local parts=() i=0
    for note in "$@"; do
        rsox -n -r 44100 -c 2 -b 16 "$work/$name-$i.wav" synth "$length" "$shape" "$note" synth "$length" \
            sine mix "%-19" fade q 0.01 "$length" 0.05 vol 0.5
        parts+=("$work/$name-$i.wav")
        i=$((i + 1))
    done
    rsox "${parts[@]}" "$work/$name.wav"
    ffmpeg -nostdin -loglevel error -y -i "$work/$name.wav" -map_metadata -1 -fflags +bitexact \
        -flags:a +bitexact -c:a libmp3lame -b:a "${rate}k" -id3v2_version 0 "$sound/$name.mp3"
}

music bgm_dice_320kbps 320 square 0.2 C4 E4 G4 E4 A4 G4 E4 D4 C4 E4 G4 C5 B4 G4 D4 G4 C4 E4 G4 C5
music bgm_jack_192kbps 192 triangle 0.3 A3 C4 E4 G4 F4 E4 D4 C4 B3 D4 F4 E4
