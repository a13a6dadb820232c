precision mediump float;

uniform samplerCube SamplerDiffuse;

varying vec3 vDirection;
varying vec4 vColor;

void main() {
    gl_FragColor = textureCube(SamplerDiffuse, vDirection) * vColor;
}
