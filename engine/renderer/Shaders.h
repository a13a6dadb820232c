#pragma once
// The sources of the built-in GL programs, compiled by GLProgramCache after the preamble GLProgram
// puts in front of every source. GLSL ES 1.00: no #version line, ES 2 features only.

namespace lumo2d {

extern const char* const positionTextureColorVert;
extern const char* const positionTextureColorNoMVPVert;
extern const char* const positionColorVert;
extern const char* const positionTextureVert;
extern const char* const positionUColorVert;
extern const char* const positionColorLengthTextureVert;
extern const char* const position3DTextureVert;
extern const char* const skinPositionTextureVert;

extern const char* const positionTextureColorFrag;
extern const char* const positionTextureColorAlphaTestFrag;
extern const char* const positionColorFrag;
extern const char* const positionTextureFrag;
extern const char* const positionTextureUColorFrag;
extern const char* const positionTextureA8ColorFrag;
extern const char* const positionColorLengthTextureFrag;
extern const char* const labelDistanceFieldNormalFrag;
extern const char* const labelDistanceFieldGlowFrag;
extern const char* const labelNormalFrag;
extern const char* const labelOutlineFrag;
extern const char* const position3DColorFrag;
extern const char* const position3DColorTextureFrag;

}  // namespace lumo2d
