#!/bin/sh
# Draws the sprite sheets of the fixtures. UI files: ui/ui.png with ui/ui.plist (frame "ui-icon.png"),
# beside the files under ui/ui/, and ui/ui.png one folder up with its own ui.plist (frame
# "top-icon.png"), so a test can tell which of the two a file loaded. Armatures: armature/chain.png
# with armature/chain.plist, three flat-coloured parts side by side. Needs ImageMagick's convert;
# writes beside itself. The same run gives the same files.
set -eu
cd "$(dirname "$0")/ui"

sheet() {  # folder, frame name, colour
    convert -size 16x16 "xc:$3" -define png:exclude-chunks=date,time "PNG32:$1/ui.png"
    cat > "$1/ui.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>frames</key>
	<dict>
		<key>$2</key>
		<dict>
			<key>x</key><real>0</real>
			<key>y</key><real>0</real>
			<key>width</key><real>16</real>
			<key>height</key><real>16</real>
			<key>offsetX</key><real>0</real>
			<key>offsetY</key><real>0</real>
			<key>originalWidth</key><integer>16</integer>
			<key>originalHeight</key><integer>16</integer>
		</dict>
	</dict>
</dict>
</plist>
PLIST
}

sheet ui ui-icon.png "#2080e0"
sheet . top-icon.png "#e08020"

# --- Widget readers: images of the button, check box and char-map fixtures under ui/ui/ ---------
# button-normal.png, button-pressed.png, button-disabled.png: 90x30, corners of 10x5 in colours of
# their own, the centre in the look's colour. checkbox.png with checkbox.plist (written by Python's
# plistlib): five 20x20 frames box.png, box-selected.png, cross.png, box-disabled.png and
# cross-disabled.png. digits.png: "0" to "9" in DejaVu Sans Mono, cells of 16x24, each cell on a
# background of its own.
button() {  # file, centre colour
    convert -size 90x30 "xc:$2" \
        -fill "#ff0000" -draw "rectangle 0,0 9,4" -fill "#00ff00" -draw "rectangle 80,0 89,4" \
        -fill "#0000ff" -draw "rectangle 0,25 9,29" -fill "#ffff00" -draw "rectangle 80,25 89,29" \
        -define png:exclude-chunks=date,time "PNG32:ui/$1"
}
button button-normal.png "#808080"
button button-pressed.png "#404040"
button button-disabled.png "#c0c0c0"

convert -size 20x20 xc:"#100000" xc:"#200000" xc:"#300000" xc:"#400000" xc:"#500000" +append \
    -define png:exclude-chunks=date,time PNG32:ui/checkbox.png
python3 - <<'PY'
import plistlib
names = ["box.png", "box-selected.png", "cross.png", "box-disabled.png", "cross-disabled.png"]
frames = {name: {"x": 20.0 * i, "y": 0.0, "width": 20.0, "height": 20.0, "offsetX": 0.0, "offsetY": 0.0,
                 "originalWidth": 20, "originalHeight": 20} for i, name in enumerate(names)}
with open("ui/checkbox.plist", "wb") as out:
    plistlib.dump({"frames": frames, "metadata": {"format": 0}}, out, sort_keys=True)
PY

digit_cells=""
for d in 0 1 2 3 4 5 6 7 8 9; do
    digit_cells="$digit_cells ( -size 16x24 xc:#$(printf %02x $((20 * d + 20)))2040 -font /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf -pointsize 18 -fill white -gravity center -annotate +0+0 $d )"
done
# shellcheck disable=SC2086
convert $digit_cells +append -define png:exclude-chunks=date,time PNG32:ui/digits.png

# --- Bar and container readers: images of the loading bar, slider and list fixtures under ui/ui/ --
# bar.png: a 100x10 track. ball.png: a 12x12 thumb. item-red.png, item-green.png, item-blue.png:
# 40x20 list items, one plain colour each.
convert -size 100x10 "xc:#20a040" -define png:exclude-chunks=date,time PNG32:ui/bar.png
convert -size 12x12 "xc:#e0e0e0" -define png:exclude-chunks=date,time PNG32:ui/ball.png
convert -size 40x20 "xc:#c03030" -define png:exclude-chunks=date,time PNG32:ui/item-red.png
convert -size 40x20 "xc:#30c030" -define png:exclude-chunks=date,time PNG32:ui/item-green.png
convert -size 40x20 "xc:#3030c0" -define png:exclude-chunks=date,time PNG32:ui/item-blue.png

cd ../armature
# name x y width height colour: root red, mid green, tip blue.
parts="root 0 0 24 12 #e02020
mid 24 0 20 10 #20c040
tip 44 0 16 8 #2040e0"
draw=""
frames=""
while read -r name x y w h colour; do
    draw="$draw -fill '$colour' -draw \"rectangle $x,$y $((x + w - 1)),$((y + h - 1))\""
    frames="$frames
		<key>$name.png</key>
		<dict>
			<key>x</key><real>$x</real>
			<key>y</key><real>$y</real>
			<key>width</key><real>$w</real>
			<key>height</key><real>$h</real>
			<key>offsetX</key><real>0</real>
			<key>offsetY</key><real>0</real>
			<key>originalWidth</key><integer>$w</integer>
			<key>originalHeight</key><integer>$h</integer>
		</dict>"
done <<EOF_PARTS
$parts
EOF_PARTS
eval "convert -size 64x16 xc:none $draw -define png:exclude-chunks=date,time PNG32:chain.png"
cat > chain.plist <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>frames</key>
	<dict>$frames
	</dict>
</dict>
</plist>
PLIST
