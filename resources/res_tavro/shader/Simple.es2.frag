precision mediump float;

uniform sampler2D SamplerDiffuse;

varying vec4 vColor;
varying vec2 vTexCoord;

void main() {
    gl_FragColor = texture2D(SamplerDiffuse, vTexCoord) * vColor;
}
