// The image times the constant colour of the draw.
precision mediump float;

uniform sampler2D SamplerDiffuse;

varying vec2 vTexCoord;
varying vec4 vColor;

void main() {
    gl_FragColor = texture2D(SamplerDiffuse, vTexCoord) * vColor;
}
