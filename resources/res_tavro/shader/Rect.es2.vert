// 2D drawing: positions in window units through Modelview and Projection.
attribute vec4 inVertex;
attribute vec2 inTexCoord;
attribute vec4 inColor;

uniform mat4 Projection;
uniform mat4 Modelview;

varying vec2 vTexCoord;
varying vec4 vColor;

void main() {
    gl_Position = Projection * (Modelview * inVertex);
    vTexCoord = inTexCoord;
    vColor = inColor;
}
