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
