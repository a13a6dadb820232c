#!/usr/bin/env bash
# Draws the app's own pictures with ImageMagick and DejaVu Sans as simple PNGs under resources/.
# Each screen that needs a picture of its own adds a line here and commits the PNG it draws.
set -euo pipefail
cd "$(dirname "$0")/.."
out=resources

# convert <drawing...> <output>, without time stamps or other chunks that change from run to run.
png() {
    convert "${@:1:$#-1}" -define png:exclude-chunks=date,time,tEXt,zTXt,iTXt -strip "${@: -1}"
}

# A text picture: <name> <width>x<height> <background> <foreground> <title> <subtitle>
card() {
    local name=$1 size=$2 background=$3 foreground=$4 title=$5 subtitle=$6
    png -size "$size" "xc:$background" -font DejaVu-Sans-Bold -fill "$foreground" -gravity center \
        -pointsize 96 -annotate +0-40 "$title" -font DejaVu-Sans -pointsize 40 -annotate +0+70 "$subtitle" \
        PNG24:"$out/$name.png"
}

# The main screen's logo with the receiver's kind under it, both whole inside the banner.
logo() {
    local name=$1 background=$2 foreground=$3 subtitle=$4
    png -size 600x160 "xc:$background" -font DejaVu-Sans-Bold -fill "$foreground" -gravity center \
        -pointsize 84 -annotate +0-26 Lumora -font DejaVu-Sans -pointsize 32 -annotate +0+52 "$subtitle" \
        PNG24:"$out/$name.png"
}

# Cast to the TV when a feature screen opens and no advertisement picture was fetched.
card Lumora2_startStreaming_TV 1280x720 '#12355b' white Lumora "Ready to stream"

# The main screen's logo: plain, for professional receivers, and per consumer receiver type.
card lumora_happy 600x160 '#12355b' white Lumora ""
logo lumora_happy-Pro '#1b1b1b' '#f0c040' Pro
logo lumora_happy-car '#5b1235' white Car
logo lumora_happy-music '#125b35' white Music
logo lumora_happy-lite '#5b5b12' white Lite

# The drawing tools: the sketch item, the six marker segments and the palette's six buttons.
png -size 44x44 xc:none -stroke white -strokewidth 4 -draw "line 10,34 32,12" -fill white -draw "polygon 8,36 10,30 14,34" \
    PNG32:"$out/sketch_pen.png"
swatch() {
    local name=$1 size=$2 colour=$3 radius=$4
    local c=$((size / 2))
    png -size "${size}x${size}" xc:none -fill "$colour" -stroke '#808080' -strokewidth 1 \
        -draw "circle $c,$c $c,$((c - radius))" PNG32:"$out/$name.png"
}
eraser() {
    local name=$1 size=$2
    png -size "${size}x${size}" xc:none -fill white -stroke '#808080' -strokewidth 1 \
        -draw "roundrectangle $((size / 5)),$((size / 3)) $((size * 4 / 5)),$((size * 2 / 3)) 3,3" \
        -stroke '#e06060' -draw "line $((size / 5)),$((size / 3)) $((size * 4 / 5)),$((size * 2 / 3))" PNG32:"$out/$name.png"
}
for colour in red green blue black white; do
    swatch "$colour" 28 "$colour" 10
    swatch "palette_$colour" 44 "$colour" 16
done
eraser eraser 28
eraser palette_eraser 44

# A main-screen tile: <name> <colour> <label>, drawn as it is and greyed ("_gray").
tile() {
    local name=$1 colour=$2 label=$3
    for variant in "" _gray; do
        local fill=$colour
        [[ -n $variant ]] && fill='#9a9a9a'
        png -size 128x128 xc:none -fill "$fill" -draw 'roundrectangle 4,4 123,123 24,24' \
            -font DejaVu-Sans-Bold -fill white -gravity center -pointsize 30 -annotate +0+0 "$label" \
            PNG32:"$out/$name$variant.png"
    done
}
# A tile that carries news: the tile's picture with a red badge.
tile_new() {
    local name=$1
    png "$out/$name.png" -fill '#d02020' -draw 'circle 104,24 104,6' -font DejaVu-Sans-Bold -fill white \
        -pointsize 16 -annotate +82+17 NEW PNG32:"$out/${name}_new.png"
}

tile photo '#e07b39' Photo
tile camera '#3973e0' Cam
tile music '#c0392b' Music
tile video '#8e44ad' Video
tile dlna '#16a085' DLNA
tile lumoair '#2980b9' Air
tile setting '#7f8c8d' Set
tile lumomirror '#27ae60' Mirror
tile document '#d35400' Doc
tile web '#2c3e50' Web
tile cloudstorage '#1abc9c' Cloud
tile live '#e74c3c' Live
tile cloudvideo '#9b59b6' CVid
tile map '#27ae60' Map
tile splitscreen '#34495e' Split
tile comment '#f39c12' Note
tile update '#2ecc71' New
tile social '#3b5998' Social
tile preference '#95a5a6' Pref
tile air_control '#0e6251' Ctrl
tile air_disk '#1f618d' Disk
tile game '#b03a2e' Game
tile air_setting '#5d6d7e' Setup
tile live_radio '#a04000' Radio
tile airview '#117a65' View
tile help '#2471a3' Help
tile_new comment
tile_new update

# The pressed overlay of a tile, and the Wi-Fi mode marks of the main screen.
png -size 128x128 xc:none -fill '#00000060' -draw 'roundrectangle 4,4 123,123 24,24' PNG32:"$out/function_pressed_render.png"
png -size 64x64 xc:none -fill '#12355b' -draw 'circle 32,32 32,4' -font DejaVu-Sans-Bold -fill white -gravity center \
    -pointsize 18 -annotate +0+0 AP PNG32:"$out/wifi_direct_mode.png"
png -size 64x64 xc:none -fill '#2e7d32' -draw 'circle 32,32 32,4' -font DejaVu-Sans-Bold -fill white -gravity center \
    -pointsize 18 -annotate +0+0 LAN PNG32:"$out/wifi_client_mode.png"

# Discovery's spinner: a ring with one lit quarter, turning a quarter per frame.
for frame in 1 2 3 4; do
    angle=$(((frame - 1) * 90))
    png -size 113x113 xc:none -stroke '#3a4a5a' -strokewidth 10 -fill none -draw "circle 56,56 56,14" \
        -stroke '#40a0f0' -draw "arc 14,14 98,98 $((angle - 90)),$angle" PNG32:"$out/new_loading_0$frame.png"
done

# The receiver list: its backgrounds and the selected-row frame (5 and 7 point caps); the two ways a
# dongle is reached are the main screen's Wi-Fi mode marks above.
png -size 768x1024 gradient:'#12355b-#05101c' PNG24:"$out/lumora2_ipadbg.png"
png -size 320x568 gradient:'#12355b-#05101c' PNG24:"$out/lumora2_phonebg.png"
png -size 30x20 xc:none -fill '#40a0f040' -stroke '#40a0f0' -strokewidth 2 -draw "roundrectangle 1,1 28,18 4,4" \
    PNG32:"$out/box.png"

# The first-run guide's pages, for phones and pads.
for page in 01_ios 01_2 02 03; do
    card "phone_guide_$page" 320x400 '#12355b' white "Step ${page%%_*}" "$page"
done
for page in 01_ios 01_2 02 03_2; do
    card "pad_guide_$page" 768x700 '#12355b' white "Step ${page%%_*}" "$page"
done

# The media player's buttons: play (and pause's selected state), stop while playing, pause, share.
media_button() {
    local name=$1 colour=$2 drawing=$3
    png -size 88x88 xc:none -fill "$colour" -draw 'circle 44,44 44,2' -fill white -draw "$drawing" \
        PNG32:"$out/$name.png"
}
media_button media_play '#2e7d32' 'polygon 34,26 34,62 64,44'
media_button media_stop '#c62828' 'rectangle 28,28 60,60'
media_button media_pause '#1565c0' 'rectangle 28,26 40,62 rectangle 48,26 60,62'
media_button media_share '#3b5998' 'polygon 26,48 26,62 62,62 62,48 56,48 56,56 32,56 32,48 polygon 44,22 32,36 40,36 40,50 48,50 48,36 56,36'

# The remote pad: the five-way pad at rest ("control_normal") and with one key pressed.
remote_pad() {
    local name=$1 pressed=$2
    local -A spot=([up]="150,55 150,15" [down]="150,245 150,285" [left]="55,150 15,150" [right]="245,150 285,150"
        [ok]="150,150 150,100")
    local lit=()
    [[ -n $pressed ]] && lit=(-fill '#2f8fef' -draw "circle ${spot[$pressed]}")
    local ok='#3a3f48'
    [[ $pressed == ok ]] && ok='#2f8fef'
    png -size 300x300 xc:none -fill '#2b2f36' -stroke '#5a606a' -strokewidth 3 -draw 'circle 150,150 150,4' \
        -stroke none "${lit[@]}" -fill white -draw 'polygon 150,28 124,70 176,70' -draw 'polygon 150,272 124,230 176,230' \
        -draw 'polygon 28,150 70,124 70,176' -draw 'polygon 272,150 230,124 230,176' \
        -fill "$ok" -stroke '#5a606a' -strokewidth 3 -draw 'circle 150,150 150,102' -stroke none \
        -font DejaVu-Sans-Bold -fill white -gravity center -pointsize 30 -annotate +0+0 OK PNG32:"$out/$name.png"
}
remote_pad control_normal ""
for key in up down left right ok; do
    remote_pad "control_$key" "$key"
done

# The split-screen layouts: a TV with the part this computer takes filled, grey and chosen (blue).
split_picture() {
    local name=$1 part=$2
    for variant in "" _selected; do
        local fill='#9a9a9a'
        [[ -n $variant ]] && fill='#2f8fef'
        png -size 160x90 xc:white -fill '#e6e6e6' -stroke '#303030' -strokewidth 3 -draw 'rectangle 2,2 157,87' \
            -stroke none -fill "$fill" -draw "rectangle $part" PNG24:"$out/$name$variant.png"
    done
}
split_picture split_full '5,5 154,84'
split_picture split_duo_left '5,5 79,84'
split_picture split_duo_right '80,5 154,84'
split_picture split_quad_top_left '5,5 79,44'
split_picture split_quad_top_right '80,5 154,44'
split_picture split_quad_bottom_left '5,45 79,84'
split_picture split_quad_bottom_right '80,45 154,84'

# The document list's row icons, one per kind, the image rows' placeholder and the list's tab picture.
doc_icon() {
    local name=$1 colour=$2 label=$3
    png -size 58x58 xc:none -fill white -stroke "$colour" -strokewidth 2 -draw 'polygon 10,3 38,3 50,15 50,55 10,55' \
        -fill "$colour" -stroke none -draw 'rectangle 4,30 54,48' -font DejaVu-Sans-Bold -fill white -gravity center \
        -pointsize 12 -annotate +0+10 "$label" PNG32:"$out/$name.png"
}
doc_icon PDFIcon '#c62828' PDF
doc_icon MSWD '#1565c0' DOC
doc_icon XCEL '#2e7d32' XLS
doc_icon MSPPT '#d84315' PPT
doc_icon PagesIcon '#ef6c00' PAGES
doc_icon NumbersIcon '#43a047' NUM
doc_icon KeynoteIcon '#1e88e5' KEY
png -size 58x58 xc:'#e0e0e0' -fill '#9e9e9e' -draw 'polygon 8,48 22,28 32,40 40,32 50,48' -draw 'circle 40,16 40,10' \
    PNG24:"$out/Placeholder.png"
png -size 30x30 xc:none -fill none -stroke black -strokewidth 2 -draw 'polygon 6,2 20,2 26,8 26,28 6,28' \
    -draw 'line 10,12 22,12' -draw 'line 10,17 22,17' -draw 'line 10,22 18,22' PNG32:"$out/TabStreamingDoc.png"

# The playlist rows' selection marks while editing.
png -size 30x30 xc:none -fill '#1e88e5' -draw 'circle 15,15 15,2' -stroke white -strokewidth 3 -fill none \
    -draw 'polyline 8,15 13,21 22,10' PNG32:"$out/checked.png"
png -size 30x30 xc:none -fill none -stroke '#9e9e9e' -strokewidth 2 -draw 'circle 15,15 15,3' PNG32:"$out/unchecked.png"
