// The sky box reads the cube map along each corner's direction. With ENABLE_REFLECT_SKYBOX a body
// reads it along the eye ray reflected off its surface (eye, position and normal in model space).
attribute vec4 inVertex;
attribute vec4 inColor;

uniform mat4 ModelviewProjection;

#ifdef ENABLE_REFLECT_SKYBOX
attribute vec3 inNormal;
uniform vec3 EyePosition;
#endif

varying vec3 vDirection;
varying vec4 vColor;

void main() {
    gl_Position = ModelviewProjection * inVertex;
#ifdef ENABLE_REFLECT_SKYBOX
    vDirection = reflect(inVertex.xyz - EyePosition, normalize(inNormal));
#else
    vDirection = inVertex.xyz;
#endif
    vColor = inColor;
}
