// The reflection (unit 0) and the refraction (unit 2), both read where the fragment stands in the
// camera viewport, moved apart by the waves' normal (unit 1) by up to WaveDistortion pixels, and
// mixed by the angle of view: grazing views see more reflection. ENABLE_WATER_SPECULAR adds the
// light's highlight (the light in tangent space).
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif

uniform sampler2D SamplerDiffuse;
uniform sampler2D NormalTex;
uniform sampler2D RefractionTex;
uniform vec4 CameraViewport;  // x, y, width, height in pixels
uniform float WaveDistortion;

#ifdef ENABLE_WATER_SPECULAR
uniform vec3 LightPosition;
const float kWaterShininess = 64.0;
#endif

varying vec4 vBump;
varying vec3 vView;
varying vec4 vColor;

void main() {
    vec3 wave = texture2D(NormalTex, vBump.xy).xyz + texture2D(NormalTex, vBump.zw).xyz - 1.0;
    vec3 normal = normalize(vec3(wave.xy, max(wave.z, 0.0001)));
    vec2 place = (gl_FragCoord.xy - CameraViewport.xy) / CameraViewport.zw;
    vec2 offset = normal.xy * WaveDistortion / CameraViewport.zw;
    vec4 reflection = texture2D(SamplerDiffuse, place + offset);
    vec4 refraction = texture2D(RefractionTex, place - offset);
    vec3 view = normalize(vView);
    float facing = max(dot(view, normal), 0.0);
    float fresnel = 0.1 + 0.9 * (1.0 - facing) * (1.0 - facing);
    vec4 color = mix(refraction, reflection, fresnel) * vColor;
#ifdef ENABLE_WATER_SPECULAR
    vec3 halfway = normalize(normalize(LightPosition) + view);
    color.rgb += vec3(pow(max(dot(normal, halfway), 0.0), kWaterShininess));
#endif
    gl_FragColor = color;
}
