<?xml version="1.0" encoding="UTF-8"?>
<tileset firstgid="1" name="numbers" tilewidth="32" tileheight="32" spacing="1" margin="2" tilecount="8" columns="4">
 <image source="tiles.png" width="135" height="69"/>
</tileset>
