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

# The common message box: a title, a text, yes and no. The buttons' captions are texts of their
# own: a box with one button calls it "OK" and centres it (the no button's colour suits both). Wide enough that each sentence of a
# message keeps to one line.
ui=$data/ui
mkdir -p "$ui"
panel 1000x420 '#1b2a4a' "$ui/msg_bg.png"
button 240x72 '#2e7d32' '' "$ui/msg_yes.png"
button 240x72 '#4a5a78' '' "$ui/msg_no.png"
cat >"$ui/msgbox_common.ui2" <<'UI2'
*UI2_FORMAT 1
// Made by scripts/make-game-resources.sh; do not edit.
*WIN_UI "msgbox_common" { *TM_XY 0 0 *TM_WH 1000 420 *FULLSCREEN_WH 1280 720 }
*WIDGET_TEXT_DC 'A_tt' { *TM_XY 40 28 *TM_WH 920 56 *TXT_FONT "DejaVu Sans Bold" 36 *TXT_ALIGN_CENTER }
*WIDGET_TEXT_DC 'B_tt' { *TM_XY 30 100 *TM_WH 940 190 *NUM_LINE 4 *TXT_FONT "DejaVu Sans" 28 *TXT_ALIGN_CENTER }
*WIDGET_TEXT_DC 't_iY' { *TM_XY 220 328 *TM_WH 240 56 *TXT_FONT "DejaVu Sans Bold" 30 *TXT_ALIGN_CENTER *TXT_PRINT "OK" }
*WIDGET_TEXT_DC 't_iN' { *TM_XY 540 328 *TM_WH 240 56 *TXT_FONT "DejaVu Sans Bold" 30 *TXT_ALIGN_CENTER *TXT_PRINT "Cancel" }
*WIDGET_BUTTON 'b_iY' { *TM_XY 220 320 *TM_WH 240 72 *IMG_STANDARD "msg_yes.png" { } }
*WIDGET_BUTTON 'b_iN' { *TM_XY 540 320 *TM_WH 240 72 *IMG_STANDARD "msg_no.png" { } }
*WIDGET_PICTURE 'bg__' { *TM_XY 0 0 *TM_WH 1000 420 *IMG_STANDARD "msg_bg.png" { } }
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
*WIDGET_TEXT_DC 'A_tt' { *TM_XY 30 40 *TM_WH 660 130 *NUM_LINE 3 *TXT_FONT "DejaVu Sans" 32 *TXT_ALIGN_CENTER }
*WIDGET_BUTTON 'b_iY' { *TM_XY 110 200 *TM_WH 220 68 *IMG_STANDARD "box_yes.png" { } }
*WIDGET_BUTTON 'b_iN' { *TM_XY 390 200 *TM_WH 220 68 *IMG_STANDARD "box_no.png" { } }
*WIDGET_PICTURE 'inBG' { *TM_XY 0 0 *TM_WH 720 300 *IMG_STANDARD "box_question.png" { } }
*WIDGET_PICTURE 'w_BG' { *TM_XY 0 0 *TM_WH 720 300 *IMG_STANDARD "box_wait.png" { } }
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
*WIDGET_TEXT_DC 'titl' { *TM_XY 340 30 *TM_WH 600 64 *TXT_FONT "DejaVu Sans Bold" 48 *TXT_ALIGN_CENTER *TXT_PRINT "HOST GAME" }
*WIDGET_TEXT_DC 't_pn' { *TM_XY 240 110 *TM_WH 800 48 *TXT_FONT "DejaVu Sans" 30 *TXT_ALIGN_CENTER }
*WIDGET_BUTTON 'play' { *TM_XY 800 400 *TM_WH 220 72 *IMG_STANDARD "room_play.png" { } }
*WIDGET_BUTTON 'exit' { *TM_XY 800 520 *TM_WH 220 72 *IMG_STANDARD "room_exit.png" { } }
*WIDGET_BUTTON 'sett' { *TM_XY 30 630 *TM_WH 64 64 *IMG_STANDARD "room_sett.png" { } }
*WIDGET_PICTURE 'bg__' { *TM_XY 0 0 *TM_WH 1280 720 *IMG_STANDARD "room_bg.png" { } }
UI2
cat >"$ui/room_client.ui2" <<'UI2'
*UI2_FORMAT 1
// Made by scripts/make-game-resources.sh; do not edit.
*WIN_UI "room_client" { *TM_XY 0 0 *TM_WH 1280 720 *FULLSCREEN_WH 1280 720 }
*WIDGET_TEXT_DC 't_LU' { *TM_XY 40 30 *TM_WH 240 48 *TXT_FONT "DejaVu Sans Bold" 32 *TXT_PRINT "Lumora" }
*WIDGET_PICTURE 'icBJ' { *TM_XY 327 130 *TM_WH 160 160 *IMG_STANDARD "room_icon_jack.png" { } }
*WIDGET_PICTURE 'icLD' { *TM_XY 327 130 *TM_WH 160 160 *IMG_STANDARD "room_icon_dice.png" { } }
*WIDGET_TEXT_DC 't_G1' { *TM_XY 510 160 *TM_WH 500 56 *TXT_FONT "DejaVu Sans Bold" 40 }
*WIDGET_TEXT_DC 'tdG1' { *TM_XY 510 230 *TM_WH 500 40 *TXT_FONT "DejaVu Sans" 30 }
*WIDGET_TEXT_DC 'tbG1' { *TM_XY 1030 646 *TM_WH 220 40 *TXT_FONT "DejaVu Sans Bold" 30 *TXT_ALIGN_CENTER }
*WIDGET_BUTTON 'buG1' { *TM_XY 1030 630 *TM_WH 220 72 *IMG_STANDARD "room_leave.png" { } }
*WIDGET_BUTTON 'sett' { *TM_XY 30 630 *TM_WH 64 64 *IMG_STANDARD "room_sett.png" { } }
*WIDGET_PICTURE 'bg__' { *TM_XY 0 0 *TM_WH 1280 720 *IMG_STANDARD "room_bg.png" { } }
UI2

# Black Jack cards: 52 faces and the back, 120 x 170, drawn with DejaVu Sans: the rank and a small
# suit across the top fifth (all that shows of a card with another dealt over it), the rank again
# bottom right and the suit in the middle.
cards=$bj/bj_image
mkdir -p "$cards"
suits=(club diamond heart spade)
glyphs=('♣' '♦' '♥' '♠')
colours=('#111111' '#c81414' '#c81414' '#111111')
ranks=(A 2 3 4 5 6 7 8 9 10 J Q K)
for s in 0 1 2 3; do
    for r in $(seq 1 13); do
        png -size 120x170 xc:none -fill white -stroke '#808080' -strokewidth 2 \
            -draw "roundrectangle 1,1 118,168 10,10" -stroke none -font DejaVu-Sans-Bold -fill "${colours[$s]}" \
            -gravity northwest -pointsize 30 -annotate +7+0 "${ranks[$((r - 1))]}" \
            -font DejaVu-Sans -gravity northeast -pointsize 26 -annotate +8+2 "${glyphs[$s]}" \
            -gravity southeast -pointsize 30 -annotate +8+4 "${ranks[$((r - 1))]}" \
            -gravity center -pointsize 84 -annotate +0+0 "${glyphs[$s]}" PNG32:"$cards/${suits[$s]}_$r.png"
    done
done
png -size 120x170 xc:none -fill '#1a3c8c' -stroke white -strokewidth 4 -draw "roundrectangle 2,2 117,167 10,10" \
    -fill '#2f5fc8' -stroke none -draw "roundrectangle 14,14 105,155 6,6" \
    -font DejaVu-Sans-Bold -fill white -gravity center -pointsize 40 -annotate +0+0 'L' PNG32:"$cards/poker.png"

# A text picture: <size> <fill> <text colour> <point size> <text> <output>
mark() {
    local size=$1 fill=$2 ink=$3 points=$4 text=$5 out=$6 w h
    w=${size%x*}
    h=${size#*x}
    png -size "$size" xc:none -fill "$fill" -draw "roundrectangle 0,0 $((w - 1)),$((h - 1)) 14,14" \
        -font DejaVu-Sans-Bold -fill "$ink" -gravity center -pointsize "$points" -annotate +0+0 "$text" PNG32:"$out"
}
# A chip worth <value>: <colour> <value> <output>
chip() {
    png -size 110x110 xc:none -fill "$1" -stroke white -strokewidth 6 -draw "circle 55,55 55,4" \
        -fill none -stroke white -strokewidth 3 -draw "circle 55,55 55,22" -stroke none \
        -font DejaVu-Sans-Bold -fill white -gravity center -pointsize 30 -annotate +0+0 "$2" PNG32:"$3"
}

# The Black Jack player's screen: the hand (five card slots, the total and its marks), the bet,
# the money, the chips to throw and the actions. The outcome shows top right, where no chip goes
# when a hand is settled, and the Black Jack and bust marks at the right, clear of the gain that
# rises from the middle. The first widget is the front one.
png -size 1280x720 radial-gradient:'#1d7a45'-'#0a3019' PNG24:"$bj/table_bg.png"
chip '#6a6a6a' 5 "$bj/chip_5.png"
chip '#c62828' 25 "$bj/chip_25.png"
chip '#1e56b4' 50 "$bj/chip_50.png"
chip '#111111' 100 "$bj/chip_100.png"
png -size 100x100 xc:none -fill '#c62828' -stroke white -strokewidth 4 -draw "circle 50,60 50,24" \
    -fill '#1e56b4' -draw "circle 50,42 50,6" PNG32:"$bj/bet_chips.png"
mark 120x100 '#f5f5f5' '#000000' 10 '' "$bj/total_bg.png"
mark 120x100 '#303030' '#c0c0c0' 56 '?' "$bj/total_none.png"
mark 120x100 '#e0b020' '#000000' 10 '' "$bj/total_21.png"
mark 120x100 '#b01818' '#000000' 10 '' "$bj/total_bust.png"
mark 300x80 '#b01818' white 44 BUST "$bj/mark_bust.png"
mark 400x80 '#111111' '#e0b020' 44 'BLACK JACK' "$bj/mark_bj.png"
mark 220x60 '#2e7d32' white 26 INSURED "$bj/ins_yes.png"
mark 220x60 '#5a5a5a' white 22 'NO INSURANCE' "$bj/ins_no.png"
mark 300x90 '#e0b020' '#000000' 54 WIN "$bj/out_win.png"
mark 300x90 '#b01818' white 54 LOSE "$bj/out_lose.png"
mark 300x90 '#5a5a5a' white 54 PUSH "$bj/out_push.png"
button 200x80 '#2e7d32' '' "$bj/btn_green.png"
button 200x80 '#8e6a12' '' "$bj/btn_gold.png"
button 200x80 '#8e2424' '' "$bj/btn_red.png"
button 120x64 '#8e2424' Exit "$bj/btn_exit.png"
# An audio check box: its label beside an empty box, and the tick that fills the box when checked.
# <label> <output>
check() {
    png -size 200x64 xc:none -fill '#3a3a3a' -draw "roundrectangle 0,0 199,63 16,16" \
        -fill none -stroke white -strokewidth 3 -draw "roundrectangle 10,10 53,53 8,8" -stroke none \
        -font DejaVu-Sans-Bold -fill white -gravity west -pointsize 28 -annotate +66+0 "$1" PNG32:"$2"
}
check Music "$bj/chk_music.png"
check Sound "$bj/chk_sound.png"
png -size 200x64 xc:none -fill '#2e7d32' -stroke white -strokewidth 3 -draw "roundrectangle 10,10 53,53 8,8" \
    -stroke none -font DejaVu-Sans-Bold -fill white -gravity northwest -pointsize 36 -annotate +14+8 '✓' \
    PNG32:"$bj/chk_on.png"
cat >"$bj/bj_client.ui2" <<'UI2'
*UI2_FORMAT 1
// Made by scripts/make-game-resources.sh; do not edit.
*WIN_UI "bj_client" { *TM_XY 0 0 *TM_WH 1280 720 *FULLSCREEN_WH 1280 720 }
*WIDGET_TEXT_DC '$+-t' { *TM_XY 540 330 *TM_WH 200 64 *TXT_FONT "DejaVu Sans Bold" 48 *TXT_ALIGN_CENTER *TXT_COLOR 1 1 1 *TXT_COLOR_BK 0 0 0 *TXT_OUTLINE 2 2 }
*WIDGET_PICTURE 'win_' { *TM_XY 830 30 *TM_WH 300 90 *IMG_STANDARD "out_win.png" { } }
*WIDGET_PICTURE 'lose' { *TM_XY 830 30 *TM_WH 300 90 *IMG_STANDARD "out_lose.png" { } }
*WIDGET_PICTURE 'push' { *TM_XY 830 30 *TM_WH 300 90 *IMG_STANDARD "out_push.png" { } }
*WIDGET_PICTURE 'r_bj' { *TM_XY 840 300 *TM_WH 400 80 *IMG_STANDARD "mark_bj.png" { } }
*WIDGET_PICTURE 'r_bu' { *TM_XY 890 300 *TM_WH 300 80 *IMG_STANDARD "mark_bust.png" { } }
*WIDGET_PICTURE 'insY' { *TM_XY 1030 140 *TM_WH 220 60 *IMG_STANDARD "ins_yes.png" { } }
*WIDGET_PICTURE 'insN' { *TM_XY 1030 140 *TM_WH 220 60 *IMG_STANDARD "ins_no.png" { } }
*WIDGET_TEXT_DC 'pt_t' { *TM_XY 180 180 *TM_WH 120 60 *TXT_FONT "DejaVu Sans Bold" 44 *TXT_ALIGN_CENTER *TXT_COLOR 0 0 0 }
*WIDGET_PICTURE '1pBG' { *TM_XY 180 160 *TM_WH 120 100 *IMG_STANDARD "total_none.png" { } }
*WIDGET_PICTURE '2pBG' { *TM_XY 180 160 *TM_WH 120 100 *IMG_STANDARD "total_21.png" { } }
*WIDGET_PICTURE '3pBG' { *TM_XY 180 160 *TM_WH 120 100 *IMG_STANDARD "total_bust.png" { } }
*WIDGET_PICTURE '0pBG' { *TM_XY 180 160 *TM_WH 120 100 *IMG_STANDARD "total_bg.png" { } }
*WIDGET_PICTURE 'pok4' { *TM_XY 850 130 *TM_WH 120 170 *IMG_STANDARD "bj_image/poker.png" { } }
*WIDGET_PICTURE 'pok3' { *TM_XY 720 130 *TM_WH 120 170 *IMG_STANDARD "bj_image/poker.png" { } }
*WIDGET_PICTURE 'pok2' { *TM_XY 590 130 *TM_WH 120 170 *IMG_STANDARD "bj_image/poker.png" { } }
*WIDGET_PICTURE 'pok1' { *TM_XY 460 130 *TM_WH 120 170 *IMG_STANDARD "bj_image/poker.png" { } }
*WIDGET_PICTURE 'pok0' { *TM_XY 330 130 *TM_WH 120 170 *IMG_STANDARD "bj_image/poker.png" { } }
*WIDGET_TEXT_DC '$m_t' { *TM_XY 30 40 *TM_WH 260 60 *TXT_FONT "DejaVu Sans Bold" 44 *TXT_COLOR 1 0.85 0.2 }
*WIDGET_TEXT_DC '$b_t' { *TM_XY 150 420 *TM_WH 220 56 *TXT_FONT "DejaVu Sans Bold" 40 *TXT_COLOR 1 1 1 }
*WIDGET_PICTURE '2chp' { *TM_XY 40 400 *TM_WH 100 100 *IMG_STANDARD "bet_chips.png" { } }
*WIDGET_TEXT_DC 't_dl' { *TM_XY 940 612 *TM_WH 200 56 *TXT_FONT "DejaVu Sans Bold" 36 *TXT_ALIGN_CENTER *TXT_PRINT "DEAL" }
*WIDGET_BUTTON 'b_dl' { *TM_XY 940 600 *TM_WH 200 80 *IMG_STANDARD "btn_green.png" { } }
*WIDGET_TEXT_DC 't_ht' { *TM_XY 1040 282 *TM_WH 200 56 *TXT_FONT "DejaVu Sans Bold" 36 *TXT_ALIGN_CENTER *TXT_PRINT "HIT" }
*WIDGET_BUTTON 'b_ht' { *TM_XY 1040 270 *TM_WH 200 80 *IMG_STANDARD "btn_green.png" { } }
*WIDGET_TEXT_DC 't_st' { *TM_XY 1040 382 *TM_WH 200 56 *TXT_FONT "DejaVu Sans Bold" 36 *TXT_ALIGN_CENTER *TXT_PRINT "STAND" }
*WIDGET_BUTTON 'b_st' { *TM_XY 1040 370 *TM_WH 200 80 *IMG_STANDARD "btn_red.png" { } }
*WIDGET_TEXT_DC 't_db' { *TM_XY 1040 482 *TM_WH 200 56 *TXT_FONT "DejaVu Sans Bold" 36 *TXT_ALIGN_CENTER *TXT_PRINT "DOUBLE" }
*WIDGET_BUTTON 'b_db' { *TM_XY 1040 470 *TM_WH 200 80 *IMG_STANDARD "btn_gold.png" { } }
*WIDGET_BUTTON 'rbet' { *TM_XY 560 400 *TM_WH 160 160 }
*WIDGET_BUTTON 'ch_5' { *TM_XY 300 600 *TM_WH 110 110 *IMG_STANDARD "chip_5.png" { *TM_XY 0 0 } }
*WIDGET_BUTTON 'ch25' { *TM_XY 430 600 *TM_WH 110 110 *IMG_STANDARD "chip_25.png" { *TM_XY 0 0 } }
*WIDGET_BUTTON 'ch50' { *TM_XY 560 600 *TM_WH 110 110 *IMG_STANDARD "chip_50.png" { *TM_XY 0 0 } }
*WIDGET_BUTTON 'ch1H' { *TM_XY 690 600 *TM_WH 110 110 *IMG_STANDARD "chip_100.png" { *TM_XY 0 0 } }
*WIDGET_BUTTON 'exit' { *TM_XY 1140 20 *TM_WH 120 64 *IMG_STANDARD "btn_exit.png" { } }
*WIDGET_CHECKBOX 'mus_' { *TM_XY 20 560 *TM_WH 200 64 *IMG_STANDARD "chk_music.png" { } *IMG_CHECK "chk_on.png" { } }
*WIDGET_CHECKBOX 'snd_' { *TM_XY 20 636 *TM_WH 200 64 *IMG_STANDARD "chk_sound.png" { } *IMG_CHECK "chk_on.png" { } }
*WIDGET_PICTURE 'bg__' { *TM_XY 0 0 *TM_WH 1280 720 *IMG_STANDARD "table_bg.png" { } }
UI2

# The Black Jack TV table: the dealer's part (a 1280 x 720 window), one seat window (also 1280 x
# 720, its widgets near the origin, moved to each seat's place), and the standings over it; and
# a handset's own standing. The first widget of each layout is the front one. A seat keeps to a
# 186 x 396 box, so that neighbouring seats (188 apart at the closest) never meet and the first
# seat's box ends inside the picture; its gain rises from just above the box. Its cards fan down
# to the right so the top fifth of each (rank and suit) stays in view, the Black Jack and bust
# marks fill the corner the fan leaves free, and the outcome sits beside the total. The dealer's
# cards lie side by side along the top, between the seats' rising gains.
png -size 1280x720 radial-gradient:'#0b351c'-'#03140a' PNG24:"$bj/host_bg.png"
panel 400x76 '#202020' "$bj/host_caption.png"
png -size 186x396 xc:none -fill none -stroke '#f0c040' -strokewidth 5 \
    -draw "roundrectangle 3,3 182,392 14,14" PNG32:"$bj/seat_curr.png"
mark 64x44 '#f5f5f5' '#000000' 10 '' "$bj/seat_total.png"
mark 64x44 '#303030' '#c0c0c0' 28 '?' "$bj/seat_none.png"
mark 64x44 '#e0b020' '#000000' 10 '' "$bj/seat_21.png"
mark 64x44 '#e53935' '#000000' 10 '' "$bj/seat_bust.png"
mark 66x44 '#b01818' white 18 BUST "$bj/seat_mark_bust.png"
mark 66x44 '#111111' '#e0b020' 14 $'BLACK\nJACK' "$bj/seat_mark_bj.png"
mark 176x46 '#b01818' white 30 BUST "$bj/host_mark_bust.png"
mark 176x46 '#111111' '#e0b020' 24 'BLACK JACK' "$bj/host_mark_bj.png"
mark 106x44 '#2e7d32' white 17 INSURED "$bj/seat_ins_yes.png"
mark 106x44 '#5a5a5a' white 13 $'NO\nINSURANCE' "$bj/seat_ins_no.png"
mark 106x44 '#e0b020' '#000000' 24 WIN "$bj/seat_win.png"
mark 106x44 '#b01818' white 24 LOSE "$bj/seat_lose.png"
mark 106x44 '#5a5a5a' white 24 PUSH "$bj/seat_push.png"
png -size 44x44 xc:none -fill '#c62828' -stroke white -strokewidth 3 -draw "circle 22,26 22,10" \
    -fill '#1e56b4' -draw "circle 22,18 22,3" PNG32:"$bj/seat_chips.png"
panel 960x600 '#101820' "$bj/result_bg.png"
{
    echo '*UI2_FORMAT 1'
    echo '// Made by scripts/make-game-resources.sh; do not edit.'
    echo '*WIN_UI "bj_host" { *TM_XY 0 0 *TM_WH 1280 720 *FULLSCREEN_WH 1280 720 }'
    echo "*WIDGET_TEXT_DC 'A_tt' { *TM_XY 450 160 *TM_WH 380 56 *TXT_FONT \"DejaVu Sans Bold\" 36 *TXT_ALIGN_CENTER *TXT_COLOR 1 0.85 0.2 *TXT_PRINT \"INSURANCE?\" }"
    echo "*WIDGET_PICTURE 'w_BG' { *TM_XY 440 150 *TM_WH 400 76 *IMG_STANDARD \"host_caption.png\" { } }"
    # The dealer has no bet, money or gain of its own: those stay hidden, beside its marks.
    echo "*WIDGET_TEXT_DC '\$+-t' { *TM_XY 862 58 *TM_WH 176 42 *TXT_FONT \"DejaVu Sans Bold\" 34 *TXT_ALIGN_CENTER *TXT_COLOR 1 1 1 }"
    echo "*WIDGET_PICTURE 'r_bj' { *TM_XY 862 8 *TM_WH 176 46 *IMG_STANDARD \"host_mark_bj.png\" { } }"
    echo "*WIDGET_PICTURE 'r_bu' { *TM_XY 862 8 *TM_WH 176 46 *IMG_STANDARD \"host_mark_bust.png\" { } }"
    for uid in win_:seat_win lose:seat_lose push:seat_push insY:seat_ins_yes insN:seat_ins_no; do
        echo "*WIDGET_PICTURE '${uid%%:*}' { *TM_XY 862 58 *TM_WH 106 44 *IMG_STANDARD \"${uid#*:}.png\" { } }"
    done
    echo "*WIDGET_TEXT_DC 'pt_t' { *TM_XY 340 38 *TM_WH 64 44 *TXT_FONT \"DejaVu Sans Bold\" 30 *TXT_ALIGN_CENTER *TXT_COLOR 0 0 0 }"
    for uid in 1pBG:seat_none 2pBG:seat_21 3pBG:seat_bust 0pBG:seat_total; do
        echo "*WIDGET_PICTURE '${uid%%:*}' { *TM_XY 340 38 *TM_WH 64 44 *IMG_STANDARD \"${uid#*:}.png\" { } }"
    done
    for k in 4 3 2 1 0; do
        echo "*WIDGET_PICTURE 'pok$k' { *TM_XY $((424 + 86 * k)) 16 *TM_WH 84 119 *IMG_STANDARD \"bj_image/poker.png\" { } }"
    done
    echo "*WIDGET_TEXT_DC '\$m_t' { *TM_XY 862 58 *TM_WH 176 40 *TXT_FONT \"DejaVu Sans Bold\" 28 }"
    echo "*WIDGET_TEXT_DC '\$b_t' { *TM_XY 862 58 *TM_WH 176 40 *TXT_FONT \"DejaVu Sans Bold\" 28 }"
    echo "*WIDGET_PICTURE '2chp' { *TM_XY 862 58 *TM_WH 34 34 *IMG_STANDARD \"seat_chips.png\" { } }"
    echo "*WIDGET_TEXT_DC 'rouT' { *TM_XY 244 26 *TM_WH 90 56 *TXT_FONT \"DejaVu Sans Bold\" 44 *TXT_COLOR 1 0.85 0.2 }"
    echo "*WIDGET_TEXT_DC 'Ver0' { *TM_XY 1080 684 *TM_WH 180 28 *TXT_FONT \"DejaVu Sans\" 20 *TXT_ALIGN_RIGHT *TXT_COLOR 0.7 0.7 0.7 }"
    echo "*WIDGET_PICTURE 'bg__' { *TM_XY 0 0 *TM_WH 1280 720 *IMG_STANDARD \"host_bg.png\" { } }"
} >"$bj/bj_host.ui2"
{
    echo '*UI2_FORMAT 1'
    echo '// Made by scripts/make-game-resources.sh; do not edit.'
    echo '*WIN_UI "bj_host_player" { *TM_XY 0 0 *TM_WH 1280 720 *FULLSCREEN_WH 1280 720 }'
    echo "*WIDGET_TEXT_DC '\$+-t' { *TM_XY 0 -44 *TM_WH 186 42 *TXT_FONT \"DejaVu Sans Bold\" 34 *TXT_ALIGN_CENTER *TXT_COLOR 1 1 1 *TXT_COLOR_BK 0 0 0 *TXT_OUTLINE 2 2 }"
    echo "*WIDGET_PICTURE 'r_bj' { *TM_XY 6 216 *TM_WH 66 44 *IMG_STANDARD \"seat_mark_bj.png\" { } }"
    echo "*WIDGET_PICTURE 'r_bu' { *TM_XY 6 216 *TM_WH 66 44 *IMG_STANDARD \"seat_mark_bust.png\" { } }"
    for uid in win_:seat_win lose:seat_lose push:seat_push insY:seat_ins_yes insN:seat_ins_no; do
        echo "*WIDGET_PICTURE '${uid%%:*}' { *TM_XY 76 270 *TM_WH 106 44 *IMG_STANDARD \"${uid#*:}.png\" { } }"
    done
    for k in 4 3 2 1 0; do
        echo "*WIDGET_PICTURE 'pok$k' { *TM_XY $((6 + 22 * k)) $((42 + 26 * k)) *TM_WH 84 119 *IMG_STANDARD \"bj_image/poker.png\" { } }"
    done
    echo "*WIDGET_TEXT_DC 'pt_t' { *TM_XY 6 270 *TM_WH 64 44 *TXT_FONT \"DejaVu Sans Bold\" 30 *TXT_ALIGN_CENTER *TXT_COLOR 0 0 0 }"
    for uid in 1pBG:seat_none 2pBG:seat_21 3pBG:seat_bust 0pBG:seat_total; do
        echo "*WIDGET_PICTURE '${uid%%:*}' { *TM_XY 6 270 *TM_WH 64 44 *IMG_STANDARD \"${uid#*:}.png\" { } }"
    done
    echo "*WIDGET_PICTURE '2chp' { *TM_XY 6 318 *TM_WH 34 34 *IMG_STANDARD \"seat_chips.png\" { } }"
    echo "*WIDGET_TEXT_DC '\$b_t' { *TM_XY 46 318 *TM_WH 136 34 *TXT_FONT \"DejaVu Sans Bold\" 24 *TXT_COLOR 1 1 1 }"
    echo "*WIDGET_TEXT_DC '\$m_t' { *TM_XY 6 354 *TM_WH 176 36 *TXT_FONT \"DejaVu Sans Bold\" 26 *TXT_COLOR 1 0.85 0.2 }"
    echo "*WIDGET_TEXT_DC '0usr' { *TM_XY 6 6 *TM_WH 176 32 *TXT_FONT \"DejaVu Sans Bold\" 24 *TXT_COLOR 1 1 1 }"
    echo "*WIDGET_PICTURE 'curr' { *TM_XY 0 0 *TM_WH 186 396 *IMG_STANDARD \"seat_curr.png\" { } }"
} >"$bj/bj_host_player.ui2"
cat >"$bj/bj_host_result.ui2" <<'UI2'
*UI2_FORMAT 1
// Made by scripts/make-game-resources.sh; do not edit.
*WIN_UI "bj_host_result" { *TM_XY 0 0 *TM_WH 1280 720 *FULLSCREEN_WH 1280 720 }
*WIDGET_TEXT_DC '1Rnk' { *TM_XY 230 140 *TM_WH 80 56 *TXT_FONT "DejaVu Sans Bold" 40 *TXT_ALIGN_CENTER *TXT_COLOR 1 0.85 0.2 *TXT_PRINT "1" }
*WIDGET_PICTURE '1cps' { *TM_XY 320 146 *TM_WH 44 44 *IMG_STANDARD "seat_chips.png" { } }
*WIDGET_TEXT_DC '1usr' { *TM_XY 380 140 *TM_WH 360 56 *TXT_FONT "DejaVu Sans Bold" 36 *TXT_COLOR 1 1 1 }
*WIDGET_TEXT_DC '1Chp' { *TM_XY 750 140 *TM_WH 180 56 *TXT_FONT "DejaVu Sans Bold" 36 *TXT_COLOR 1 0.85 0.2 }
*WIDGET_TEXT_DC '1Res' { *TM_XY 940 140 *TM_WH 140 56 *TXT_FONT "DejaVu Sans Bold" 36 *TXT_ALIGN_RIGHT *TXT_COLOR 1 1 1 }
*WIDGET_TEXT_DC 'titl' { *TM_XY 340 76 *TM_WH 600 56 *TXT_FONT "DejaVu Sans Bold" 44 *TXT_ALIGN_CENTER *TXT_PRINT "RESULT" }
*WIDGET_PICTURE 'rsBG' { *TM_XY 160 60 *TM_WH 960 600 *IMG_STANDARD "result_bg.png" { } }
UI2
cat >"$bj/bj_client_result.ui2" <<'UI2'
*UI2_FORMAT 1
// Made by scripts/make-game-resources.sh; do not edit.
*WIN_UI "bj_client_result" { *TM_XY 0 0 *TM_WH 1280 720 *FULLSCREEN_WH 1280 720 }
*WIDGET_TEXT_DC 'titl' { *TM_XY 340 60 *TM_WH 600 64 *TXT_FONT "DejaVu Sans Bold" 48 *TXT_ALIGN_CENTER *TXT_PRINT "RESULT" }
*WIDGET_TEXT_DC '1Rnk' { *TM_XY 540 160 *TM_WH 200 140 *TXT_FONT "DejaVu Sans Bold" 120 *TXT_ALIGN_CENTER *TXT_COLOR 1 0.85 0.2 }
*WIDGET_TEXT_DC '1Chp' { *TM_XY 340 330 *TM_WH 600 64 *TXT_FONT "DejaVu Sans Bold" 48 *TXT_ALIGN_CENTER *TXT_COLOR 1 0.85 0.2 }
*WIDGET_TEXT_DC '1Res' { *TM_XY 340 410 *TM_WH 600 64 *TXT_FONT "DejaVu Sans Bold" 48 *TXT_ALIGN_CENTER *TXT_COLOR 1 1 1 }
*WIDGET_TEXT_DC 't_ex' { *TM_XY 540 572 *TM_WH 200 56 *TXT_FONT "DejaVu Sans Bold" 36 *TXT_ALIGN_CENTER *TXT_PRINT "EXIT" }
*WIDGET_BUTTON 'exit' { *TM_XY 540 560 *TM_WH 200 80 *IMG_STANDARD "btn_red.png" { } }
*WIDGET_PICTURE 'bg__' { *TM_XY 0 0 *TM_WH 1280 720 *IMG_STANDARD "table_bg.png" { } }
UI2

# Liar's Dice: the TV table (six seats with figures, cups, dice, markers and badges around the
# standing bid) and the player's three screens (shake, bid, result). The first widget is the front
# one, the background last.
dice=$ui/dice
mkdir -p "$dice"
# The die grid: ten cells per face, a row per face (0 shows one pip); the variants turn the die a
# little. 64 x 64 a cell, the die filling most of it.
pips=("32,32" "20,20 44,44" "18,18 32,32 46,46" "20,20 44,20 20,44 44,44" "18,18 46,18 32,32 18,46 46,46"
    "20,16 44,16 20,32 44,32 20,48 44,48")
rows=()
for f in 0 1 2 3 4 5; do
    cells=()
    ink='#111111'
    [ $f = 0 ] && ink='#c81414'
    for v in 0 1 2 3 4 5 6 7 8 9; do
        draw=()
        for p in ${pips[$f]}; do
            draw+=(-draw "circle $p ${p%,*},$((${p#*,} + 6))")
        done
        png -size 64x64 xc:none -fill '#fbf6e8' -stroke '#707070' -strokewidth 2 -draw "roundrectangle 4,4 59,59 10,10" \
            -stroke none -fill "$ink" "${draw[@]}" -background none -distort SRT "$(((v - 4) * 2))" PNG32:"$work/die-$f-$v.png"
        cells+=("$work/die-$f-$v.png")
    done
    png -background none "${cells[@]}" +append PNG32:"$work/die-row-$f.png"
    rows+=("$work/die-row-$f.png")
done
png -background none "${rows[@]}" -append PNG32:"$dice/dice_grid.png"
# The six faces upright in one row, a cell a face.
png -background none "$work"/die-[0-5]-4.png +append PNG32:"$dice/dice_faces.png"
png -size 1280x720 radial-gradient:'#2a6e3c'-'#0b2413' PNG24:"$dice/table_bg.png"
png -size 120x140 xc:none -fill '#7a4a1c' -stroke '#3c2208' -strokewidth 4 -draw "polygon 22,4 98,4 116,136 4,136" \
    -fill '#a0662a' -stroke none -draw "rectangle 30,24 90,40" PNG32:"$dice/cup.png"
# A figure stands on a dark plinth, where its win and loss count goes.
png -size 100x140 xc:none -fill '#d9d2c0' -stroke '#404040' -strokewidth 3 -draw "circle 50,34 50,8" \
    -draw "roundrectangle 14,66 86,112 20,20" -fill '#141c2c' -stroke '#e0c060' -strokewidth 2 \
    -draw "roundrectangle 2,104 97,138 10,10" PNG32:"$dice/figure.png"
png -size 60x40 xc:none -fill '#ffd21e' -stroke '#604800' -strokewidth 3 -draw "polygon 2,2 30,12 58,2 30,38" \
    PNG32:"$dice/marker.png"
mark 140x56 '#e0b020' '#000000' 34 WIN "$dice/badge.png"
panel 200x110 '#1b2a4a' "$dice/bid_bg.png"
mark 440x80 '#b01818' white 52 'LIAR!' "$dice/liar.png"
button 120x64 '#8e2424' Exit "$dice/exit.png"
png -size 1280x720 gradient:'#1d4a2c'-'#061a0e' PNG24:"$dice/client_bg.png"
png -size 320x380 xc:none -fill '#7a4a1c' -stroke '#3c2208' -strokewidth 6 -draw "polygon 60,6 260,6 314,374 6,374" \
    -fill '#a0662a' -stroke none -draw "rectangle 80,60 240,90" PNG32:"$dice/cup_big.png"
button 240x80 '#2e7d32' GO "$dice/start.png"
button 200x80 '#2e7d32' BID "$dice/bid.png"
button 200x80 '#8e2424' 'LIAR!' "$dice/challenge.png"
png -size 100x100 xc:none -fill none -stroke '#808080' -strokewidth 4 -draw "roundrectangle 3,3 96,96 14,14" \
    PNG32:"$dice/select_off.png"
png -size 100x100 xc:none -fill none -stroke '#ffd21e' -strokewidth 8 -draw "roundrectangle 4,4 95,95 14,14" \
    PNG32:"$dice/select_on.png"
png -size 60x440 xc:none -fill '#202020' -stroke '#808080' -strokewidth 3 -draw "roundrectangle 18,2 41,437 10,10" \
    PNG32:"$dice/peek_track.png"
png -size 60x44 xc:none -fill '#e0b020' -stroke '#604800' -strokewidth 3 -draw "roundrectangle 2,2 57,41 12,12" \
    PNG32:"$dice/peek_knob.png"
png -size 600x40 xc:none -fill '#202020' -stroke '#808080' -strokewidth 3 -draw "roundrectangle 2,8 597,31 10,10" \
    PNG32:"$dice/qty_track.png"
png -size 40x40 xc:none -fill '#e0b020' -stroke '#604800' -strokewidth 3 -draw "circle 20,20 20,2" \
    PNG32:"$dice/qty_knob.png"
png -size 600x16 xc:'#e0b020' PNG24:"$dice/qty_bar.png"
mark 480x140 '#e0b020' '#000000' 80 'YOU WIN' "$dice/result_win.png"
mark 480x140 '#b01818' white 80 'YOU LOSE' "$dice/result_lose.png"
mark 480x140 '#5a5a5a' white 80 SAFE "$dice/result_safe.png"
button 240x80 '#2e7d32' Again "$dice/again.png"
button 240x80 '#8e2424' Exit "$dice/quit.png"

# The table: for seat i the seat digit is the widgets' last (figure, name, cup, status, badge) or
# fourth (dice) character. Seats 0 and 1 face each other at the sides, 2 sits at the top, 3 and 4
# below 0 and 1, 5 at the top beside 2: the first seats spread round the table whatever the number
# of players. The marker points down at the figure whose turn it is; each seat's cup stands on the
# table side of its figure, clear of every name; the bid, the challenge and the count in the middle.
{
    echo '*UI2_FORMAT 1'
    echo '// Made by scripts/make-game-resources.sh; do not edit.'
    echo '*WIN_UI "dice_host" { *TM_XY 0 0 *TM_WH 1280 720 *FULLSCREEN_WH 1280 720 }'
    echo "*WIDGET_TEXT_DC 'rouT' { *TM_XY 40 24 *TM_WH 220 56 *TXT_FONT \"DejaVu Sans Bold\" 44 *TXT_COLOR 1 0.85 0.2 }"
    echo "*WIDGET_TEXT_DC 'Ver0' { *TM_XY 1080 684 *TM_WH 180 30 *TXT_FONT \"DejaVu Sans\" 22 *TXT_ALIGN_RIGHT }"
    echo "*WIDGET_BUTTON 'exit' { *TM_XY 1140 20 *TM_WH 120 64 *IMG_STANDARD \"dice/exit.png\" { } }"
    echo "*WIDGET_PICTURE 'you_' { *TM_XY 420 440 *TM_WH 440 80 *IMG_STANDARD \"dice/liar.png\" { } }"
    echo "*WIDGET_TEXT_DC 't_di' { *TM_XY 544 552 *TM_WH 150 60 *TXT_FONT \"DejaVu Sans Bold\" 48 *TXT_COLOR 1 1 1 }"
    echo "*WIDGET_PICTURE '30di' { *TM_XY 470 550 *TM_WH 64 64 *IMG_STANDARD \"dice/dice_faces.png\" { } *SPRITE 3 0 6 1 }"
    echo "*WIDGET_TEXT_DC 't__1' { *TM_XY 794 552 *TM_WH 150 60 *TXT_FONT \"DejaVu Sans Bold\" 48 *TXT_COLOR 1 1 1 }"
    echo "*WIDGET_PICTURE '30_1' { *TM_XY 720 550 *TM_WH 64 64 *IMG_STANDARD \"dice/dice_faces.png\" { } *SPRITE 0 0 6 1 }"
    echo "*WIDGET_TEXT_DC 'Anum' { *TM_XY 660 322 *TM_WH 110 64 *TXT_FONT \"DejaVu Sans Bold\" 52 *TXT_COLOR 1 1 1 }"
    echo "*WIDGET_PICTURE 'rd63' { *TM_XY 560 314 *TM_WH 80 80 *IMG_STANDARD \"dice/dice_grid.png\" { } *SPRITE 0 3 10 6 }"
    echo "*WIDGET_PICTURE 'rdBG' { *TM_XY 540 300 *TM_WH 200 110 *IMG_STANDARD \"dice/bid_bg.png\" { } }"
    # seat: figure x y, the first die's centre x y and side (before it grows by 1.6 about its
    # centre: as large as the steps between a seat's dice allow, each die clear of the next), cup x
    # y (the cup is drawn at its picture's size, clear of the seat's count). The name lies centred
    # under the figure, the marker above it, the badge over its head (rising from below it, clear
    # of the name).
    seats=("50 230 236 246 20 200 220"
        "1130 230 1074 246 19 976 220"
        "590 60 752 130 24 740 76"
        "50 480 218 550 24 194 496"
        "1130 480 984 504 18 960 480"
        "408 60 356 76 20 268 50")
    for i in 0 1 2 3 4 5; do
        read -r mx my ex ey side cx cy <<<"${seats[$i]}"
        dx=$((ex - side / 2))
        dy=$((ey - side / 2))
        echo "*WIDGET_TEXT_DC '${i}usr' { *TM_XY $((mx - 40)) $((my + 148)) *TM_WH 180 36 *TXT_FONT \"DejaVu Sans Bold\" 26 *TXT_ALIGN_CENTER *TXT_COLOR 1 1 1 }"
        echo "*WIDGET_PICTURE '${i}win' { *TM_XY $((mx - 20)) $((my - 8)) *TM_WH 140 56 *IMG_STANDARD \"dice/badge.png\" { } }"
        echo "*WIDGET_PICTURE '${i}sta' { *TM_XY $((mx + 20)) $((my - 48)) *TM_WH 60 40 *IMG_STANDARD \"dice/marker.png\" { } }"
        echo "*WIDGET_PICTURE '${i}cup' { *TM_XY $cx $cy *TM_WH 120 140 *IMG_STANDARD \"dice/cup.png\" { } }"
        echo "*WIDGET_PICTURE 'a_P$i' { *TM_XY $dx $dy *TM_WH $side $side *IMG_STANDARD \"dice/dice_grid.png\" { } *SPRITE 0 0 10 6 }"
        echo "*WIDGET_PICTURE '${i}man' { *TM_XY $mx $my *TM_WH 100 140 *IMG_STANDARD \"dice/figure.png\" { } }"
    done
    echo "*WIDGET_PICTURE 'bg__' { *TM_XY 0 0 *TM_WH 1280 720 *IMG_STANDARD \"dice/table_bg.png\" { } }"
} >"$ui/dice_host.ui2"

# The shake screen: the cup, done shaking, leave.
cat >"$ui/dice_client_start.ui2" <<'UI2'
*UI2_FORMAT 1
// Made by scripts/make-game-resources.sh; do not edit.
*WIN_UI "dice_client_start" { *TM_XY 0 0 *TM_WH 1280 720 *FULLSCREEN_WH 1280 720 }
*WIDGET_BUTTON 'strt' { *TM_XY 520 600 *TM_WH 240 80 *IMG_STANDARD "dice/start.png" { } }
*WIDGET_BUTTON 'exit' { *TM_XY 1140 20 *TM_WH 120 64 *IMG_STANDARD "dice/exit.png" { } }
*WIDGET_PICTURE 'A_up' { *TM_XY 480 160 *TM_WH 320 380 *IMG_STANDARD "dice/cup_big.png" { } }
*WIDGET_PICTURE 'bg__' { *TM_XY 0 0 *TM_WH 1280 720 *IMG_STANDARD "dice/client_bg.png" { } }
UI2

# The bid screen: the peek slider lifting one of ten cup frames off the own dice, the six faces,
# the quantity, bid and challenge, the turn's status.
{
    echo '*UI2_FORMAT 1'
    echo '// Made by scripts/make-game-resources.sh; do not edit.'
    echo '*WIN_UI "dice_client_bid" { *TM_XY 0 0 *TM_WH 1280 720 *FULLSCREEN_WH 1280 720 }'
    echo "*WIDGET_TEXT_DC 'turn' { *TM_XY 700 24 *TM_WH 560 100 *NUM_LINE 2 *TXT_FONT \"DejaVu Sans Bold\" 36 *TXT_ALIGN_CENTER *TXT_COLOR 1 1 1 }"
    echo "*WIDGET_BUTTON 'exit' { *TM_XY 20 20 *TM_WH 120 64 *IMG_STANDARD \"dice/exit.png\" { } }"
    echo "*WIDGET_BUTTON 'strt' { *TM_XY 120 600 *TM_WH 240 80 *IMG_STANDARD \"dice/start.png\" { } }"
    echo "*WIDGET_SLIDER 'l_pe' { *TM_XY 40 150 *TM_WH 60 440 *NUM_XY 1 10 *WIDGET_BUTTON 'l_pk' { *TM_WH 60 44 *IMG_STANDARD \"dice/peek_knob.png\" { } } }"
    for k in 0 1 2 3 4 5 6 7 8 9; do
        c=$(printf "\\x$(printf %x $((65 + k)))")
        echo "*WIDGET_PICTURE '${c}_up' { *TM_XY 120 $((180 - 30 * k)) *TM_WH 320 380 *IMG_STANDARD \"dice/cup_big.png\" { } }"
    done
    for k in 0 1 2 3 4; do
        c=$(printf "\\x$(printf %x $((97 + k)))")
        echo "*WIDGET_PICTURE '${c}_my' { *TM_XY $((150 + 54 * k)) 450 *TM_WH 50 50 *IMG_STANDARD \"dice/dice_grid.png\" { } *SPRITE 0 0 10 6 }"
    done
    for f in 1 2 3 4 5 6; do
        echo "*WIDGET_PICTURE '${f}ptD' { *TM_XY $((520 + 110 * (f - 1) + 14)) 174 *TM_WH 72 72 *IMG_STANDARD \"dice/dice_grid.png\" { } *SPRITE 0 0 10 6 }"
    done
    for f in 1 2 3 4 5 6; do
        echo "*WIDGET_CHECKBOX '${f}ptS' { *TM_XY $((520 + 110 * (f - 1))) 160 *TM_WH 100 100 *IMG_STANDARD \"dice/select_off.png\" { } *IMG_CHECK \"dice/select_on.png\" { } }"
    done
    echo "*WIDGET_TEXT_DC 'Anum' { *TM_XY 1160 300 *TM_WH 100 64 *TXT_FONT \"DejaVu Sans Bold\" 52 *TXT_COLOR 1 1 1 }"
    echo "*WIDGET_SLIDER 'l_qu' { *TM_XY 540 310 *TM_WH 600 40 *NUM_XY 30 1 *WIDGET_BUTTON 'l_qk' { *TM_WH 40 40 *IMG_STANDARD \"dice/qty_knob.png\" { } } }"
    echo "*WIDGET_PROGRESS '..qu' { *TM_XY 540 322 *TM_WH 600 16 *PROGRESS_TO 1 *IMG_STANDARD \"dice/qty_bar.png\" { } }"
    echo "*WIDGET_BUTTON 'bid_' { *TM_XY 600 480 *TM_WH 200 80 *IMG_STANDARD \"dice/bid.png\" { } }"
    echo "*WIDGET_BUTTON 'chal' { *TM_XY 880 480 *TM_WH 200 80 *IMG_STANDARD \"dice/challenge.png\" { } }"
    echo "*WIDGET_PICTURE 'bg_c' { *TM_XY 0 0 *TM_WH 1280 720 *IMG_STANDARD \"dice/client_bg.png\" { } }"
} >"$ui/dice_client_bid.ui2"

# The result screen: one of three outcomes; on the host, another round or quitting. Its dimmed
# background is added by the screen.
cat >"$ui/dice_client_result.ui2" <<'UI2'
*UI2_FORMAT 1
// Made by scripts/make-game-resources.sh; do not edit.
*WIN_UI "dice_client_result" { *TM_XY 0 0 *TM_WH 1280 720 *FULLSCREEN_WH 1280 720 }
*WIDGET_PICTURE 'win_' { *TM_XY 400 180 *TM_WH 480 140 *IMG_STANDARD "dice/result_win.png" { } }
*WIDGET_PICTURE 'lose' { *TM_XY 400 180 *TM_WH 480 140 *IMG_STANDARD "dice/result_lose.png" { } }
*WIDGET_PICTURE 'safe' { *TM_XY 400 180 *TM_WH 480 140 *IMG_STANDARD "dice/result_safe.png" { } }
*WIDGET_BUTTON 'agai' { *TM_XY 340 480 *TM_WH 240 80 *IMG_STANDARD "dice/again.png" { } }
*WIDGET_BUTTON 'exit' { *TM_XY 700 480 *TM_WH 240 80 *IMG_STANDARD "dice/quit.png" { } }
UI2
