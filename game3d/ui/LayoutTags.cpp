/*
 * Turns blocks and tags of a text layout into widget images and text styles. Everything is read
 * from the caller's stream, so each function has to consume just its own part for the caller's
 * token loop to go on correctly. ReadImageBody runs its own loop up to the closing brace, or hands
 * the block to SkipLayoutBlock when there is no texture; ReadTextStyle handles one token the
 * caller has already read.
 */
#include "game3d/ui/LayoutTags.h"

#include "game3d/core/CAnimSet2D.h"
#include "game3d/core/CBodyImage.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/LoadTextureCached.h"
#include "game3d/core/STextRequest.h"
#include "game3d/ui/CWidget.h"

#include <GLES2/gl2.h>

namespace Hollo3D {

CBodyImage* ReadImageBody(CWidget& widget, CIObasic& io) {
    char name[kLayoutTokenSize];
    io.ReadDelimited(name, sizeof name, '"');
    CTexture* texture = LoadTextureCached(name, true, false);
    if (texture == nullptr) {
        // Without this the tags inside the block would reach the caller's loop as if they were its
        // own.
        SkipLayoutBlock(io);
        return nullptr;
    }
    auto* image = new CBodyImage(texture);
    io.SkipTo("{");
    bool position = false;
    bool pivot = false;
    char token[kLayoutTokenSize];
    while (io.ReadString(token, sizeof token) == 1 && !IsLayoutTag(token, "}")) {
        if (IsLayoutTag(token, "*TM_XY")) {
            io.ReadFloat2(&image->m_fX, &image->m_fY);
            position = true;
        } else if (IsLayoutTag(token, "*PIVOT")) {
            io.ReadFloat2(&image->m_fPivotX, &image->m_fPivotY);
            pivot = true;
        } else if (IsLayoutTag(token, "*BLEND_ADD")) {
            image->m_nBlendDst = GL_ONE;
        } else if (IsLayoutTag(token, "*KEY")) {
            io.SkipTo("{");
            CAnimSet2D::ReadKey(io, image->m_key);
        } else if (IsLayoutTag(token, "*ANIM_NAME")) {
            char clip[kLayoutTokenSize];
            io.ReadDelimited(clip, sizeof clip, '"');
            image->SetAnim(&CAnimSet2D::Global(), clip);
        } else {
            io.SkipComment(token);
        }
    }
    // Position alone centres the pivot on the texture; a pivot alone, say (20, 10), sets the
    // position to (-20, -10). When both or neither were given, the values stand as they are.
    if (position && !pivot) {
        image->m_fPivotX = static_cast<float>(texture->m_nWidth) * 0.5f;
        image->m_fPivotY = static_cast<float>(texture->m_nHeight) * 0.5f;
    } else if (pivot && !position) {
        image->m_fX = -image->m_fPivotX;
        image->m_fY = -image->m_fPivotY;
    }
    // Comes last because the pivot case above assigns the position: (5, 8) on a widget at (100,
    // 100) ends as (105, 108).
    image->m_fX += widget.m_fX;
    image->m_fY += widget.m_fY;
    return image;
}

bool ReadTextStyle(STextRequest& style, CIObasic& io, const char* token) {
    constexpr uint32_t kEffects = STextRequest::TEXT_SHADOW | STextRequest::TEXT_OUTLINE;
    if (IsLayoutTag(token, "*TXT_COLOR")) {
        io.ReadFloat3(&style.m_vColor[0], &style.m_vColor[1], &style.m_vColor[2]);
    } else if (IsLayoutTag(token, "*TXT_COLOR_BK")) {
        io.ReadFloat3(&style.m_vColorEffect[0], &style.m_vColorEffect[1], &style.m_vColorEffect[2]);
    } else if (IsLayoutTag(token, "*TXT_SHADOW") || IsLayoutTag(token, "*TXT_OUTLINE")) {
        const bool shadow = IsLayoutTag(token, "*TXT_SHADOW");
        // A shadow has a number before its offsets, read and dropped, and puts the offsets in
        // parentheses; an outline has just the two offsets.
        if (shadow) {
            float unused = 0.0f;
            io.ReadFloat(&unused);
            io.SkipTo("(");
        }
        int dx = 0;
        int dy = 0;
        io.ReadInt2(&dx, &dy);
        if (shadow) {
            io.SkipTo(")");
        }
        // Shadow and outline exclude each other, so the later tag wins, while the alignment flags
        // are kept.
        style.m_nFlags =
            (style.m_nFlags & ~kEffects) | (shadow ? STextRequest::TEXT_SHADOW : STextRequest::TEXT_OUTLINE);
        style.m_fEffectX = static_cast<float>(dx);
        style.m_fEffectY = static_cast<float>(dy);
    } else if (IsLayoutTag(token, "*TXT_ALIGN_CENTER")) {
        style.m_nFlags |= STextRequest::TEXT_CENTER;
    } else if (IsLayoutTag(token, "*TXT_ALIGN_RIGHT")) {
        style.m_nFlags |= STextRequest::TEXT_RIGHT;
    } else if (!IsLayoutTag(token, "*TXT_EXTEND")) {
        // *TXT_EXTEND gets past this and returns true: it is accepted but changes nothing.
        return false;
    }
    return true;
}

void SkipLayoutBlock(CIObasic& io) {
    if (!io.SkipTo("{")) {
        return;
    }
    int depth = 1;
    char token[kLayoutTokenSize];
    // Call it before the opening brace is read, as it looks for that itself. For { a { b } c } the
    // depth runs 1, 2, 1, 0; the end of the input also stops the loop.
    while (depth > 0 && io.ReadString(token, sizeof token) == 1) {
        if (IsLayoutTag(token, "{")) {
            ++depth;
        } else if (IsLayoutTag(token, "}")) {
            --depth;
        } else {
            io.SkipComment(token);
        }
    }
}

}  // namespace Hollo3D
