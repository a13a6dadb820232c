/*
 * Holds the GLSL text of the built-in vertex and fragment shaders as string constants.
 * LM_MVPMatrix, LM_PMatrix and LM_Texture0 are used but not declared here, so the sources compile
 * only behind the preamble. A vertex shader hands its results to a fragment shader through
 * varyings matched by name and type; the macros keep those declarations the same on both sides.
 * The 3D pair and the round-dot pair use varying names of their own and do not mix with the rest.
 */
#include "engine/renderer/Shaders.h"

namespace lumo2d {

// GLSL ES gives fragment shaders no default float precision, so one is set before any unqualified
// float. The leading newline puts #ifdef at the start of a line, as the preprocessor requires,
// whatever text comes before. Lowp only has to cover -2 to 2, which is enough for colours; this is
// why the texture coordinates carry their own mediump.
#define LUMO2D_LOWP_FRAGMENT "\n#ifdef GL_ES\n precision lowp float; \n#endif\n"

// Varyings of the textured and coloured programs: colours lowp, texture coordinates mediump on GL ES.
#define LUMO2D_COLOR_TEXTURE_VARYINGS      \
    "#ifdef GL_ES\n"                       \
    "varying lowp vec4 v_fragmentColor;\n" \
    "varying mediump vec2 v_texCoord;\n"   \
    "#else\n"                              \
    "varying vec4 v_fragmentColor;\n"      \
    "varying vec2 v_texCoord;\n"           \
    "#endif\n"

// The colour varying alone, for programs without a texture. Text placed before this macro must end
// in a newline, or its #ifdef would not start a line.
#define LUMO2D_COLOR_VARYING               \
    "#ifdef GL_ES\n"                       \
    "varying lowp vec4 v_fragmentColor;\n" \
    "#else\n"                              \
    "varying vec4 v_fragmentColor;\n"      \
    "#endif\n"

// The coordinate varying alone, for programs without a vertex colour; the newline rule of the
// colour macro holds here too.
#define LUMO2D_TEXTURE_VARYING           \
    "#ifdef GL_ES\n"                     \
    "varying mediump vec2 v_texCoord;\n" \
    "#else\n"                            \
    "varying vec2 v_texCoord;\n"         \
    "#endif\n"

// The attribute names are the interface to the vertex setup: a location looked up or bound under
// another spelling would not reach the shader.
#define LUMO2D_POSITION_TEXTURE_COLOR_INPUTS \
    "\n"                                     \
    "attribute vec4 a_position;\n"           \
    "attribute vec2 a_texCoord;\n"           \
    "attribute vec4 a_color;\n" LUMO2D_COLOR_TEXTURE_VARYINGS

const char* const positionTextureColorVert = LUMO2D_POSITION_TEXTURE_COLOR_INPUTS
    "void main()\n"
    "{\n"
    "    gl_Position = LM_MVPMatrix * a_position;\n"
    "    v_fragmentColor = a_color;\n"
    "    v_texCoord = a_texCoord;\n"
    "}\n";

// Applies only the projection, so a_position must already include the model-view transform. That
// lets one draw call hold quads of nodes with different transforms, as the renderer's batches of
// world-coordinate vertices do.
const char* const positionTextureColorNoMVPVert = LUMO2D_POSITION_TEXTURE_COLOR_INPUTS
    "void main()\n"
    "{\n"
    "    gl_Position = LM_PMatrix * a_position;\n"
    "    v_fragmentColor = a_color;\n"
    "    v_texCoord = a_texCoord;\n"
    "}\n";

const char* const positionColorVert =
    "\n"
    "attribute vec4 a_position;\n"
    "attribute vec4 a_color;\n" LUMO2D_COLOR_VARYING
    "void main()\n"
    "{\n"
    "    gl_Position = LM_MVPMatrix * a_position;\n"
    "    v_fragmentColor = a_color;\n"
    "}\n";

const char* const positionTextureVert =
    "\n"
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n" LUMO2D_TEXTURE_VARYING
    "void main()\n"
    "{\n"
    "    gl_Position = LM_MVPMatrix * a_position;\n"
    "    v_texCoord = a_texCoord;\n"
    "}\n";

// One colour for the whole draw in place of a colour attribute. It leaves through v_fragmentColor,
// so positionColorFrag serves this shader as well as positionColorVert. The point size has an
// effect only when points are drawn.
const char* const positionUColorVert =
    "\n"
    "attribute vec4 a_position;\n"
    "uniform vec4 u_color;\n"
    "uniform float u_pointSize;\n" LUMO2D_COLOR_VARYING
    "void main()\n"
    "{\n"
    "    gl_Position = LM_MVPMatrix * a_position;\n"
    "    gl_PointSize = u_pointSize;\n"
    "    v_fragmentColor = u_color;\n"
    "}\n";

// Multiplies the colour by its alpha here, so (1, 0.5, 0, 0.5) goes on as (0.5, 0.25, 0, 0.5) and
// the blend function must expect premultiplied colour. The attribute is spelt a_texcoord, unlike
// a_texCoord in the other shaders. Its varyings match positionColorLengthTextureFrag.
const char* const positionColorLengthTextureVert =
    "\n"
    "#ifdef GL_ES\n"
    "attribute mediump vec4 a_position;\n"
    "attribute mediump vec2 a_texcoord;\n"
    "attribute mediump vec4 a_color;\n"
    "varying mediump vec4 v_color;\n"
    "varying mediump vec2 v_texcoord;\n"
    "#else\n"
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texcoord;\n"
    "attribute vec4 a_color;\n"
    "varying vec4 v_color;\n"
    "varying vec2 v_texcoord;\n"
    "#endif\n"
    "void main()\n"
    "{\n"
    "    v_color = vec4(a_color.rgb * a_color.a, a_color.a);\n"
    "    v_texcoord = a_texcoord;\n"
    "    gl_Position = LM_MVPMatrix * a_position;\n"
    "}\n";

// Turns the vertical texture coordinate over, so 0.25 becomes 0.75; mesh data must not be flipped
// beforehand as well.
const char* const position3DTextureVert =
    "\n"
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "varying vec2 TextureCoordOut;\n"
    "void main(void)\n"
    "{\n"
    "    gl_Position = LM_MVPMatrix * a_position;\n"
    "    TextureCoordOut = a_texCoord;\n"
    "    TextureCoordOut.y = 1.0 - TextureCoordOut.y;\n"
    "}\n";

// Linear-blend skinning: joint j is rows 3j, 3j + 1 and 3j + 2 of the palette.
const char* const skinPositionTextureVert =
    "\n"
    "attribute vec3 a_position;\n"
    "attribute vec4 a_blendWeight;\n"
    "attribute vec4 a_blendIndex;\n"
    "attribute vec2 a_texCoord;\n"
    "const int SKINNING_JOINT_COUNT = 60;\n"
    "uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];\n"
    "varying vec2 TextureCoordOut;\n"
    "vec4 getPosition()\n"
    "{\n"
    "    float blendWeight = a_blendWeight[0];\n"
    "    int matrixIndex = int(a_blendIndex[0]) * 3;\n"
    "    vec4 matrixPalette1 = u_matrixPalette[matrixIndex] * blendWeight;\n"
    "    vec4 matrixPalette2 = u_matrixPalette[matrixIndex + 1] * blendWeight;\n"
    "    vec4 matrixPalette3 = u_matrixPalette[matrixIndex + 2] * blendWeight;\n"
    "    blendWeight = a_blendWeight[1];\n"
    "    if (blendWeight > 0.0)\n"
    "    {\n"
    "        matrixIndex = int(a_blendIndex[1]) * 3;\n"
    "        matrixPalette1 += u_matrixPalette[matrixIndex] * blendWeight;\n"
    "        matrixPalette2 += u_matrixPalette[matrixIndex + 1] * blendWeight;\n"
    "        matrixPalette3 += u_matrixPalette[matrixIndex + 2] * blendWeight;\n"
    "    }\n"
    "    blendWeight = a_blendWeight[2];\n"
    "    if (blendWeight > 0.0)\n"
    "    {\n"
    "        matrixIndex = int(a_blendIndex[2]) * 3;\n"
    "        matrixPalette1 += u_matrixPalette[matrixIndex] * blendWeight;\n"
    "        matrixPalette2 += u_matrixPalette[matrixIndex + 1] * blendWeight;\n"
    "        matrixPalette3 += u_matrixPalette[matrixIndex + 2] * blendWeight;\n"
    "    }\n"
    "    blendWeight = a_blendWeight[3];\n"
    "    if (blendWeight > 0.0)\n"
    "    {\n"
    "        matrixIndex = int(a_blendIndex[3]) * 3;\n"
    "        matrixPalette1 += u_matrixPalette[matrixIndex] * blendWeight;\n"
    "        matrixPalette2 += u_matrixPalette[matrixIndex + 1] * blendWeight;\n"
    "        matrixPalette3 += u_matrixPalette[matrixIndex + 2] * blendWeight;\n"
    "    }\n"
    "    vec4 p = vec4(a_position, 1.0);\n"
    "    return vec4(dot(p, matrixPalette1), dot(p, matrixPalette2), dot(p, matrixPalette3), 1.0);\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    vec4 position = getPosition();\n"
    "    gl_Position = LM_MVPMatrix * position;\n"
    "    TextureCoordOut = a_texCoord;\n"
    "    TextureCoordOut.y = 1.0 - TextureCoordOut.y;\n"
    "}\n";

// Texel times vertex colour: opaque white leaves the texel as it is.
const char* const positionTextureColorFrag = LUMO2D_LOWP_FRAGMENT LUMO2D_COLOR_TEXTURE_VARYINGS
    "void main()\n"
    "{\n"
    "    gl_FragColor = v_fragmentColor * texture2D(LM_Texture0, v_texCoord);\n"
    "}\n";

// The test looks at the texel's alpha before the vertex colour is applied, so fading a node does
// not change which texels pass. A texel equal to the threshold is dropped too. Discarded fragments
// write no colour, depth or stencil, which lets a shape be cut into the stencil buffer.
const char* const positionTextureColorAlphaTestFrag = LUMO2D_LOWP_FRAGMENT LUMO2D_COLOR_TEXTURE_VARYINGS
    "uniform float LM_alpha_value;\n"
    "void main()\n"
    "{\n"
    "    vec4 texColor = texture2D(LM_Texture0, v_texCoord);\n"
    "    if (texColor.a <= LM_alpha_value)\n"
    "        discard;\n"
    "    gl_FragColor = texColor * v_fragmentColor;\n"
    "}\n";

const char* const positionColorFrag = LUMO2D_LOWP_FRAGMENT LUMO2D_COLOR_VARYING
    "void main()\n"
    "{\n"
    "    gl_FragColor = v_fragmentColor;\n"
    "}\n";

const char* const positionTextureFrag = LUMO2D_LOWP_FRAGMENT LUMO2D_TEXTURE_VARYING
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(LM_Texture0, v_texCoord);\n"
    "}\n";

// Tints the whole draw with one uniform; the vertex shader only has to supply v_texCoord, as
// positionTextureVert does.
const char* const positionTextureUColorFrag =
    LUMO2D_LOWP_FRAGMENT "uniform vec4 u_color;\n" LUMO2D_TEXTURE_VARYING
                         "void main()\n"
                         "{\n"
                         "    gl_FragColor = texture2D(LM_Texture0, v_texCoord) * u_color;\n"
                         "}\n";

// Reads only the texture's alpha. An alpha-only texture samples as black in its colour channels,
// so a plain product with the texel would lose the vertex colour.
const char* const positionTextureA8ColorFrag = LUMO2D_LOWP_FRAGMENT LUMO2D_COLOR_TEXTURE_VARYINGS
    "void main()\n"
    "{\n"
    "    gl_FragColor = vec4( v_fragmentColor.rgb, v_fragmentColor.a * texture2D(LM_Texture0, v_texCoord).a );\n"
    "}\n";

// Cuts a disc of radius 1 out of the coordinates: (0.6, 0.8) has length 1 and keeps its colour,
// (1, 1) has length 1.41 and becomes all zero. Zeroed fragments are not discarded, so with depth
// or stencil writes on, the corners still write there. No default precision is set; on GL ES the
// varyings carry their own.
const char* const positionColorLengthTextureFrag =
    "\n"
    "#ifdef GL_ES\n"
    "varying mediump vec4 v_color;\n"
    "varying mediump vec2 v_texcoord;\n"
    "#else\n"
    "varying vec4 v_color;\n"
    "varying vec2 v_texcoord;\n"
    "#endif\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = v_color*step(0.0, 1.0 - length(v_texcoord));\n"
    "}\n";

// The texture's alpha is a distance, with the glyph's edge at 0.5. Opacity climbs smoothly from 0
// at 0.46 to 1 at 0.54, which softens the edge; 0.48 gives about 0.16.
const char* const labelDistanceFieldNormalFrag = LUMO2D_LOWP_FRAGMENT LUMO2D_COLOR_TEXTURE_VARYINGS
    "uniform vec4 u_textColor;\n"
    "void main()\n"
    "{\n"
    "    float dist = texture2D(LM_Texture0, v_texCoord).a;\n"
    "    float width = 0.04;\n"
    "    float alpha = smoothstep(0.5 - width, 0.5 + width, dist) * u_textColor.a;\n"
    "    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb,alpha);\n"
    "}\n";

// alpha is the glyph's coverage and mixes from effect colour to text colour; mu is the glow's
// opacity. The square root makes the glow begin at a distance value of 0.25, well outside the edge
// at 0.5. At 0.36 alpha is 0 and mu about 0.1, so a faint effect colour shows; the larger of the
// two sets the opacity.
const char* const labelDistanceFieldGlowFrag = LUMO2D_LOWP_FRAGMENT LUMO2D_COLOR_TEXTURE_VARYINGS
    "uniform vec4 u_effectColor;\n"
    "uniform vec4 u_textColor;\n"
    "void main()\n"
    "{\n"
    "    float dist = texture2D(LM_Texture0, v_texCoord).a;\n"
    "    float width = 0.04;\n"
    "    float alpha = smoothstep(0.5 - width, 0.5 + width, dist);\n"
    "    float mu = smoothstep(0.5, 1.0, sqrt(dist));\n"
    "    vec4 color = u_effectColor*(1.0-alpha) + u_textColor*alpha;\n"
    "    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha,mu)*color.a);\n"
    "}\n";

// Glyph coverage comes from the texture's alpha alone, and is scaled by both the text colour's
// alpha and the vertex alpha.
const char* const labelNormalFrag = LUMO2D_LOWP_FRAGMENT LUMO2D_COLOR_TEXTURE_VARYINGS
    "uniform vec4 u_textColor;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texture2D(LM_Texture0, "
    "v_texCoord).a );\n"
    "}\n";

// Alpha holds the glyph's coverage, red the outline's. Where alpha is 1 the text colour shows;
// where alpha is 0 and red is 1, the effect colour. Red decides what is discarded, so the outline
// channel must also cover the glyph's inside: a texel with red 0 vanishes even if its alpha is 1.
const char* const labelOutlineFrag = LUMO2D_LOWP_FRAGMENT LUMO2D_COLOR_TEXTURE_VARYINGS
    "uniform vec4 u_effectColor;\n"
    "uniform vec4 u_textColor;\n"
    "void main()\n"
    "{\n"
    "    vec4 texel = texture2D(LM_Texture0, v_texCoord);\n"
    "    float fontAlpha = texel.a;\n"
    "    float outlineAlpha = texel.r;\n"
    "    if (outlineAlpha > 0.0)\n"
    "    {\n"
    "        vec4 color = u_textColor * fontAlpha + u_effectColor * (1.0 - fontAlpha);\n"
    "        gl_FragColor = v_fragmentColor * vec4( color.rgb,max(fontAlpha,outlineAlpha)*color.a);\n"
    "    }\n"
    "    else\n"
    "    {\n"
    "        discard;\n"
    "    }\n"
    "}\n";

const char* const position3DColorFrag =
    "\n"
    "uniform vec4 u_color;\n"
    "varying lowp vec4 DestinationColor;\n"
    "void main(void)\n"
    "{\n"
    "    gl_FragColor = u_color;\n"
    "}\n";

// The coordinate arrives already turned over by position3DTextureVert or skinPositionTextureVert,
// so it is sampled as it comes.
const char* const position3DColorTextureFrag =
    "\n"
    "varying mediump vec2 TextureCoordOut;\n"
    "uniform vec4 u_color;\n"
    "void main(void)\n"
    "{\n"
    "    gl_FragColor = texture2D(LM_Texture0, TextureCoordOut) * u_color;\n"
    "}\n";

}  // namespace lumo2d
