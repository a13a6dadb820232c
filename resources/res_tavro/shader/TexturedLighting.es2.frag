// Lit, textured bodies: texture x (ambient + diffuse) + specular, the last two dimmed in shadow.
//   ENABLE_PIXEL_LIGHTING  light per fragment; with ENABLE_CARTOON in bands
//   ENABLE_FOG             fade to FogColor over FogDepth below the fog plane
//   ENABLE_SHADOW_MAP      one shadow map on unit 1, through MatrixShadowmap
//   ENABLE_SHADOW_CSM      up to four cascades in bands of the map; DepthCSM holds the depth where
//                          each ends (2.0 for cascades there are not)
//   ENABLE_PCF             four taps per shadow lookup, averaged
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif

uniform sampler2D SamplerDiffuse;
uniform vec3 ColorAmbient;

#ifdef ENABLE_PIXEL_LIGHTING
uniform vec3 LightPosition;
uniform vec4 ColorDiffuse;
uniform vec3 ColorSpecular;
uniform float Shininess;
varying vec3 vNormal;
varying vec3 vView;
#else
varying vec4 vDiffuse;
varying vec3 vSpecular;
#endif

#ifdef ENABLE_FOG
uniform vec3 FogColor;
uniform float FogDepth;
#endif

#ifdef ENABLE_SHADOW_MAP
varying vec4 vShadow0;
#endif

#ifdef ENABLE_SHADOW_CSM
uniform vec4 DepthCSM;
varying vec4 vShadow0;
varying vec4 vShadow1;
varying vec4 vShadow2;
varying vec4 vShadow3;
#endif

varying vec4 vTexCoord;

#if defined(ENABLE_SHADOW_MAP) || defined(ENABLE_SHADOW_CSM)
uniform sampler2D SamplerShadowmap;

const float kShadowBias = 0.0005;
const float kShadowTap = 0.0005;  // half a texel of a 1024 map

// 1 where the place is nearer the light than what the map holds, else 0. Depth textures are
// compared here: ES 2 has no shadow samplers.
float ShadowTap(vec3 place, vec2 offset) {
    return step(place.z - kShadowBias, texture2D(SamplerShadowmap, place.xy + offset).r);
}

// How lit a place of the shadow map is: 1 outside the map.
float ShadowOf(vec4 coord) {
    if (coord.w <= 0.0) {
        return 1.0;
    }
    vec3 place = coord.xyz / coord.w;
    if (place.x < 0.0 || place.x > 1.0 || place.y < 0.0 || place.y > 1.0 || place.z > 1.0) {
        return 1.0;
    }
#ifdef ENABLE_PCF
    return 0.25 * (ShadowTap(place, vec2(-kShadowTap, -kShadowTap)) + ShadowTap(place, vec2(kShadowTap, -kShadowTap)) +
                   ShadowTap(place, vec2(-kShadowTap, kShadowTap)) + ShadowTap(place, vec2(kShadowTap, kShadowTap)));
#else
    return ShadowTap(place, vec2(0.0));
#endif
}
#endif

void main() {
    vec4 texel = texture2D(SamplerDiffuse, vTexCoord.xy);

#ifdef ENABLE_PIXEL_LIGHTING
    vec3 n = normalize(vNormal);
    vec3 l = normalize(LightPosition);
    float diffuse = max(dot(n, l), 0.0);
    float highlight = 0.0;
    if (diffuse > 0.0) {
        highlight = pow(max(dot(n, normalize(l + normalize(vView))), 0.0001), Shininess);
    }
#ifdef ENABLE_CARTOON
    diffuse = ceil(diffuse * 3.0) / 3.0;
    highlight = step(0.5, highlight);
#endif
    vec4 lit = vec4(ColorDiffuse.rgb * diffuse, ColorDiffuse.a);
    vec3 specular = ColorSpecular * highlight;
#else
    vec4 lit = vDiffuse;
    vec3 specular = vSpecular;
#endif

    float shadow = 1.0;
#ifdef ENABLE_SHADOW_MAP
    shadow = ShadowOf(vShadow0);
#endif
#ifdef ENABLE_SHADOW_CSM
    float depth = gl_FragCoord.z;
    if (depth < DepthCSM.x) {
        shadow = ShadowOf(vShadow0);
    } else if (depth < DepthCSM.y) {
        shadow = ShadowOf(vShadow1);
    } else if (depth < DepthCSM.z) {
        shadow = ShadowOf(vShadow2);
    } else if (depth < DepthCSM.w) {
        shadow = ShadowOf(vShadow3);
    }
#endif

    vec4 color = vec4((ColorAmbient + lit.rgb * shadow) * texel.rgb + specular * shadow, lit.a * texel.a);
#ifdef ENABLE_FOG
    color.rgb = mix(color.rgb, FogColor, clamp(vTexCoord.z / max(FogDepth, 0.0001), 0.0, 1.0));
#endif
    gl_FragColor = color;
}
