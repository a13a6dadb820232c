// The water surface as a plain mirror: positions in world space.
attribute vec4 inVertex;
attribute vec4 inColor;

uniform mat4 ModelviewProjection;

varying vec4 vColor;

void main() {
    gl_Position = ModelviewProjection * inVertex;
    vColor = inColor;
}
