// Lit, textured bodies (after "Skinning.es2.vert"). Everything is in model space: the light
// position is a unit direction towards the light, the eye the camera's place.
//   ENABLE_PIXEL_LIGHTING  light per fragment instead of per vertex
//   ENABLE_FOG             the distance below FogPlane goes to the fragment
//   ENABLE_SHADOW_MAP      the place in the shadow map (MatrixShadowmap)
//   ENABLE_SHADOW_CSM      the place in each of four cascades (MatrixCSM)
attribute vec4 inVertex;
attribute vec3 inNormal;
attribute vec2 inTexCoord;

uniform mat4 ModelviewProjection;
uniform vec3 EyePosition;

#ifdef ENABLE_PIXEL_LIGHTING
varying vec3 vNormal;
varying vec3 vView;
#else
uniform vec3 LightPosition;
uniform vec4 ColorDiffuse;
uniform vec3 ColorSpecular;
uniform float Shininess;
varying vec4 vDiffuse;
varying vec3 vSpecular;
#endif

#ifdef ENABLE_FOG
uniform vec4 FogPlane;
#endif

#ifdef ENABLE_SHADOW_MAP
uniform mat4 MatrixShadowmap;
varying vec4 vShadow0;
#endif

#ifdef ENABLE_SHADOW_CSM
uniform mat4 MatrixCSM[4];
varying vec4 vShadow0;
varying vec4 vShadow1;
varying vec4 vShadow2;
varying vec4 vShadow3;
#endif

varying vec4 vTexCoord;  // xy texture coordinates, z distance below the fog plane

void main() {
    vec4 position = inVertex;
    vec3 normal = inNormal;
    SkinVertex(position, normal);
    gl_Position = ModelviewProjection * position;

    vTexCoord = vec4(inTexCoord, 0.0, 0.0);
#ifdef ENABLE_FOG
    vTexCoord.z = dot(FogPlane, vec4(position.xyz, 1.0));
#endif

#ifdef ENABLE_PIXEL_LIGHTING
    vNormal = normal;
    vView = EyePosition - position.xyz;
#else
    vec3 n = normalize(normal);
    vec3 l = normalize(LightPosition);
    float diffuse = max(dot(n, l), 0.0);
    vDiffuse = vec4(ColorDiffuse.rgb * diffuse, ColorDiffuse.a);
    vSpecular = vec3(0.0);
    if (diffuse > 0.0) {
        vec3 h = normalize(l + normalize(EyePosition - position.xyz));
        vSpecular = ColorSpecular * pow(max(dot(n, h), 0.0001), Shininess);
    }
#endif

#ifdef ENABLE_SHADOW_MAP
    vShadow0 = MatrixShadowmap * position;
#endif
#ifdef ENABLE_SHADOW_CSM
    vShadow0 = MatrixCSM[0] * position;
    vShadow1 = MatrixCSM[1] * position;
    vShadow2 = MatrixCSM[2] * position;
    vShadow3 = MatrixCSM[3] * position;
#endif
}
