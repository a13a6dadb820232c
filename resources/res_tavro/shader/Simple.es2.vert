// Flat drawing: a colour per vertex or a constant one, and a texture (the white one when none).
attribute vec4 inVertex;
attribute vec4 inColor;
attribute vec2 inTexCoord;

uniform mat4 ModelviewProjection;

varying vec4 vColor;
varying vec2 vTexCoord;

void main() {
    gl_Position = ModelviewProjection * inVertex;
    vColor = inColor;
    vTexCoord = inTexCoord;
}
