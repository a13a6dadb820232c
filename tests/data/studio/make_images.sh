#!/bin/sh
# Draws the sprite sheets of the UI file fixtures: ui/ui.png with ui/ui.plist (frame "ui-icon.png"),
# beside the files under ui/ui/, and ui/ui.png one folder up with its own ui.plist (frame
# "top-icon.png"), so a test can tell which of the two a file loaded. Needs ImageMagick's convert;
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
