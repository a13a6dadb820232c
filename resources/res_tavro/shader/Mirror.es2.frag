// The reflection texture holds the mirrored view over the whole camera viewport: read it where
// the fragment stands in that viewport, tinted by the water colour.
precision mediump float;

uniform sampler2D SamplerDiffuse;
uniform vec4 CameraViewport;  // x, y, width, height in pixels

varying vec4 vColor;

void main() {
    vec2 place = (gl_FragCoord.xy - CameraViewport.xy) / CameraViewport.zw;
    gl_FragColor = texture2D(SamplerDiffuse, place) * vColor;
}
