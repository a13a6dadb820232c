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

# Pictures with ImageMagick, without time stamps or other chunks that change from run to run:
# <drawing...> <output>
png() {
    convert "${@:1:$#-1}" -define png:exclude-chunks=date,time,tEXt,zTXt,iTXt -strip "${@: -1}"
}

# A rounded panel: <size> <fill> <output>
panel() {
    local size=$1 fill=$2 out=$3 w h
    w=${size%x*}
    h=${size#*x}
    png -size "$size" xc:none -fill "$fill" -stroke '#e0c060' -strokewidth 4 \
        -draw "roundrectangle 2,2 $((w - 3)),$((h - 3)) 24,24" PNG32:"$out"
}

# A labelled button: <size> <fill> <label> <output>
button() {
    local size=$1 fill=$2 label=$3 out=$4 w h
    w=${size%x*}
    h=${size#*x}
    png -size "$size" xc:none -fill "$fill" -draw "roundrectangle 0,0 $((w - 1)),$((h - 1)) 16,16" \
        -font DejaVu-Sans-Bold -fill white -gravity center -pointsize 30 -annotate +0+0 "$label" PNG32:"$out"
}

# The first token of a layout or animation file names its format: comments come after it.

# The common message box: a title, a text, yes and no.
ui=$data/ui
mkdir -p "$ui"
panel 800x420 '#1b2a4a' "$ui/msg_bg.png"
button 240x72 '#2e7d32' OK "$ui/msg_yes.png"
button 240x72 '#8e2424' Cancel "$ui/msg_no.png"
cat >"$ui/msgbox_common.ui2" <<'UI2'
*UI2_FORMAT 1
// Made by scripts/make-game-resources.sh; do not edit.
*WIN_UI "msgbox_common" { *TM_XY 0 0 *TM_WH 800 420 *FULLSCREEN_WH 1280 720 }
*WIDGET_PICTURE 'bg__' { *TM_XY 0 0 *TM_WH 800 420 *IMG_STANDARD "msg_bg.png" { } }
*WIDGET_TEXT_DC 'A_tt' { *TM_XY 40 28 *TM_WH 720 56 *TXT_FONT "DejaVu Sans Bold" 36 *TXT_ALIGN_CENTER }
*WIDGET_TEXT_DC 'B_tt' { *TM_XY 40 100 *TM_WH 720 190 *NUM_LINE 4 *TXT_FONT "DejaVu Sans" 28 *TXT_ALIGN_CENTER }
*WIDGET_BUTTON 'b_iY' { *TM_XY 120 320 *TM_WH 240 72 *IMG_STANDARD "msg_yes.png" { } }
*WIDGET_BUTTON 'b_iN' { *TM_XY 440 320 *TM_WH 240 72 *IMG_STANDARD "msg_no.png" { } }
UI2

# The Black Jack box: one text over a question (yes, no) or a wait.
bj=$data/ui_bj
mkdir -p "$bj"
panel 720x300 '#0f4d2a' "$bj/box_question.png"
panel 720x300 '#3a3a3a' "$bj/box_wait.png"
button 220x68 '#2e7d32' Yes "$bj/box_yes.png"
button 220x68 '#8e2424' No "$bj/box_no.png"
cat >"$bj/bj_box.ui2" <<'UI2'
*UI2_FORMAT 1
// Made by scripts/make-game-resources.sh; do not edit.
*WIN_UI "bj_box" { *TM_XY 0 0 *TM_WH 720 300 *FULLSCREEN_WH 1280 720 }
*WIDGET_PICTURE 'inBG' { *TM_XY 0 0 *TM_WH 720 300 *IMG_STANDARD "box_question.png" { } }
*WIDGET_PICTURE 'w_BG' { *TM_XY 0 0 *TM_WH 720 300 *IMG_STANDARD "box_wait.png" { } }
*WIDGET_TEXT_DC 'A_tt' { *TM_XY 30 40 *TM_WH 660 130 *NUM_LINE 3 *TXT_FONT "DejaVu Sans" 32 *TXT_ALIGN_CENTER }
*WIDGET_BUTTON 'b_iY' { *TM_XY 110 200 *TM_WH 220 68 *IMG_STANDARD "box_yes.png" { } }
*WIDGET_BUTTON 'b_iN' { *TM_XY 390 200 *TM_WH 220 68 *IMG_STANDARD "box_no.png" { } }
UI2

# The game's 2D animations: a pulse and a fade-in over 30 frames a second.
cat >"$ui/ani.a2d.txt" <<'A2D'
*A2D_FORMAT 1
// Made by scripts/make-game-resources.sh; do not edit.
*ANIM_FPS 30
*ANIM_FRAMENUM 5
*ANIM_KEYLIST {
    *KEY 0 { *SCALE 1 1 }
    *KEY 1 { *SCALE 1.1 1.1 }
    *KEY 2 { *SCALE 1 1 }
    *KEY 3 { *ALPHA 0 }
    *KEY 4 { *ALPHA 1 }
}
*ANIM_DATA {
    *NODE_NAME "pulse" 0 3 1
    *NODE_NAME "fade_in" 3 2 0
}
A2D

# The lobby (editor JSON) and its game cell: frames for three cells, the cells' icons and buttons.
lobby=$ui/DuvoReveLobby
mkdir -p "$lobby"
png -size 1280x720 gradient:'#10203c'-'#04080f' PNG24:"$lobby/lobby_bg.png"
panel 360x420 '#1b2a4a' "$lobby/cell_frame.png"
button 200x72 '#2e7d32' '' "$lobby/cell_button.png"
button 160x64 '#8e2424' Leave "$lobby/lobby_leave.png"
button 64x64 '#3a3a3a' '*' "$lobby/lobby_sett.png"
png -size 160x160 xc:none -fill white -stroke black -strokewidth 3 -draw "roundrectangle 30,10 130,150 12,12" \
    -font DejaVu-Sans-Bold -fill black -stroke none -gravity center -pointsize 56 -annotate +0+0 "A" \
    PNG32:"$lobby/icon_jack.png"
png -size 160x160 xc:none -fill '#c62828' -stroke white -strokewidth 3 -draw "roundrectangle 20,20 140,140 18,18" \
    -fill white -stroke none -draw "circle 50,50 60,50" -draw "circle 80,80 90,80" -draw "circle 110,110 120,110" \
    PNG32:"$lobby/icon_dice.png"

# An editor node: <classname> <name> <x> <y> <width> <height> <more options...>; x and y are the
# node's centre, y counted up from the bottom.
node() {
    printf '{ "classname": "%s", "options": { "name": "%s", "x": %d, "y": %d, "width": %d, "height": %d, "visible": true%s } }' \
        "$1" "$2" "$3" "$4" "$5" "$6" "${7:+, $7}"
}
# A JSON editor document: <design width> <design height> <nodes...>
document() {
    local width=$1 height=$2 first=1
    shift 2
    printf '{ "version": "1.0.0.0", "designWidth": %d, "designHeight": %d, "nodeTree": { "children": [\n' "$width" "$height"
    for child in "$@"; do
        [ $first = 1 ] || printf ',\n'
        first=0
        printf '  %s' "$child"
    done
    printf '\n] } }\n'
}
label() {
    echo "\"fontSize\": $1, \"hAlignment\": 1, \"text\": \"$2\""
}
image() {
    echo "\"$1\": { \"path\": \"$2\" }"
}

# The lobby: three frames (Black Jack, Liar's Dice, the found host) under a title.
document 1280 720 \
    "$(node ImageView IM01 640 360 1280 720 "$(image fileNameData lobby_bg.png)")" \
    "$(node ImageView PG02 260 330 360 420 "$(image fileNameData cell_frame.png)")" \
    "$(node ImageView PG03 640 330 360 420 "$(image fileNameData cell_frame.png)")" \
    "$(node ImageView PG01 1020 330 360 420 "$(image fileNameData cell_frame.png)")" \
    "$(node Label titl 640 640 600 64 "$(label 48 "Party Game")")" \
    "$(node Label t_LU 160 660 240 48 "$(label 32 Lumora)")" \
    "$(node Button sett 60 60 64 64 "\"touchAble\": true, $(image normalData lobby_sett.png)")" \
    "$(node Button LB01 1180 60 160 64 "\"touchAble\": true, $(image normalData lobby_leave.png)")" \
    "$(node Button BT01 640 60 200 72 "\"touchAble\": true, $(image normalData cell_button.png)")" \
    >"$lobby/DuvoReveLobby_1.json"

# The cell the lobby copies for each game: both icons, three lines, a button with its caption.
document 360 420 \
    "$(node ImageView IM03 180 330 160 160 "$(image fileNameData icon_jack.png)")" \
    "$(node ImageView IM04 180 330 160 160 "$(image fileNameData icon_dice.png)")" \
    "$(node Label LB01 180 215 340 44 "$(label 36 Title)")" \
    "$(node Label LB02 180 170 340 36 "$(label 28 Players)")" \
    "$(node Label LB03 180 132 340 30 "$(label 22 "")")" \
    "$(node Button BT01 180 60 200 72 "\"touchAble\": true, $(image normalData cell_button.png)")" \
    "$(node Label LB04 180 60 200 40 "$(label 30 Host)")" \
    >"$lobby/GameListCellView_1.json"

# The waiting rooms: the host's (title, hint, start and abandon) and the client's (the joined
# host's icon and lines, a leave button with its caption). Player rows are added by the rooms.
png -size 1280x720 gradient:'#0f3d2a'-'#05140e' PNG24:"$ui/room_bg.png"
button 220x72 '#2e7d32' Start "$ui/room_play.png"
button 220x72 '#8e2424' Exit "$ui/room_exit.png"
button 220x72 '#8e2424' '' "$ui/room_leave.png"
button 64x64 '#3a3a3a' '*' "$ui/room_sett.png"
cp "$lobby/icon_jack.png" "$ui/room_icon_jack.png"
cp "$lobby/icon_dice.png" "$ui/room_icon_dice.png"
cat >"$ui/room_host.ui2" <<'UI2'
*UI2_FORMAT 1
// Made by scripts/make-game-resources.sh; do not edit.
*WIN_UI "room_host" { *TM_XY 0 0 *TM_WH 1280 720 *FULLSCREEN_WH 1280 720 }
*WIDGET_PICTURE 'bg__' { *TM_XY 0 0 *TM_WH 1280 720 *IMG_STANDARD "room_bg.png" { } }
*WIDGET_TEXT_DC 'titl' { *TM_XY 340 30 *TM_WH 600 64 *TXT_FONT "DejaVu Sans Bold" 48 *TXT_ALIGN_CENTER *TXT_PRINT "HOST GAME" }
*WIDGET_TEXT_DC 't_pn' { *TM_XY 240 110 *TM_WH 800 48 *TXT_FONT "DejaVu Sans" 30 *TXT_ALIGN_CENTER }
*WIDGET_BUTTON 'play' { *TM_XY 800 400 *TM_WH 220 72 *IMG_STANDARD "room_play.png" { } }
*WIDGET_BUTTON 'exit' { *TM_XY 800 520 *TM_WH 220 72 *IMG_STANDARD "room_exit.png" { } }
*WIDGET_BUTTON 'sett' { *TM_XY 30 630 *TM_WH 64 64 *IMG_STANDARD "room_sett.png" { } }
UI2
cat >"$ui/room_client.ui2" <<'UI2'
*UI2_FORMAT 1
// Made by scripts/make-game-resources.sh; do not edit.
*WIN_UI "room_client" { *TM_XY 0 0 *TM_WH 1280 720 *FULLSCREEN_WH 1280 720 }
*WIDGET_PICTURE 'bg__' { *TM_XY 0 0 *TM_WH 1280 720 *IMG_STANDARD "room_bg.png" { } }
*WIDGET_TEXT_DC 't_LU' { *TM_XY 40 30 *TM_WH 240 48 *TXT_FONT "DejaVu Sans Bold" 32 *TXT_PRINT "Lumora" }
*WIDGET_PICTURE 'icBJ' { *TM_XY 327 130 *TM_WH 160 160 *IMG_STANDARD "room_icon_jack.png" { } }
*WIDGET_PICTURE 'icLD' { *TM_XY 327 130 *TM_WH 160 160 *IMG_STANDARD "room_icon_dice.png" { } }
*WIDGET_TEXT_DC 't_G1' { *TM_XY 510 160 *TM_WH 500 56 *TXT_FONT "DejaVu Sans Bold" 40 }
*WIDGET_TEXT_DC 'tdG1' { *TM_XY 510 230 *TM_WH 500 40 *TXT_FONT "DejaVu Sans" 30 }
*WIDGET_BUTTON 'buG1' { *TM_XY 1030 630 *TM_WH 220 72 *IMG_STANDARD "room_leave.png" { } }
*WIDGET_TEXT_DC 'tbG1' { *TM_XY 1030 646 *TM_WH 220 40 *TXT_FONT "DejaVu Sans Bold" 30 *TXT_ALIGN_CENTER }
*WIDGET_BUTTON 'sett' { *TM_XY 30 630 *TM_WH 64 64 *IMG_STANDARD "room_sett.png" { } }
UI2
