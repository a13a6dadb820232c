// The water surface: positions in world space, texture coordinates the position along the plane's
// tangent and binormal, in world units. Each wave layer scales and scrolls them.
attribute vec4 inVertex;
attribute vec4 inColor;
attribute vec2 inTexCoord;

uniform mat4 ModelviewProjection;
uniform vec3 EyePosition;
uniform vec4 BumpTranslateScale0;  // offset u, v, scale u, v
uniform vec4 BumpTranslateScale1;
uniform vec3 AxisTangent;
uniform vec3 AxisBinormal;
uniform vec3 AxisNormal;

varying vec4 vBump;  // xy layer 0, zw layer 1
varying vec3 vView;  // towards the eye, in tangent space
varying vec4 vColor;

void main() {
    gl_Position = ModelviewProjection * inVertex;
    vBump.xy = inTexCoord * BumpTranslateScale0.zw + BumpTranslateScale0.xy;
    vBump.zw = inTexCoord * BumpTranslateScale1.zw + BumpTranslateScale1.xy;
    vec3 view = EyePosition - inVertex.xyz;
    vView = vec3(dot(view, AxisTangent), dot(view, AxisBinormal), dot(view, AxisNormal));
    vColor = inColor;
}
