/*
 * Shows a text by drawing it into a texture of the widget's size and presenting that texture as
 * the button's image. CreateTextTexture makes the drawer and the image as a pair, and
 * DeleteTextTexture removes them as a pair. The style and line count live in the drawer, not in
 * the widget, so they are lost with it and have to be set after the size. ReadTag stores text and
 * style without drawing; SetText does the drawing.
 */
#include "game3d/ui/CWidgetText.h"

#include "game3d/core/CBodyImage.h"
#include "game3d/core/CTextureDC.h"
#include "game3d/ui/LayoutTags.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <string_view>

namespace Hollo3D {

CWidgetText::CWidgetText(CWinUI* owner) : CWidgetButton(owner) {
    m_nType = kTagText;
    // Clears the flag on top of the button's constructor, so a label does not take touches meant
    // for what lies under it.
    m_nFlags &= ~WIDGET_TOUCHABLE;
}

CWidgetText::~CWidgetText() {
    DeleteTextTexture();
}

void CWidgetText::DeleteTextTexture() {
    // The image holds a reference on the drawer: it goes first.
    delete m_pImage;
    m_pImage = nullptr;
    delete m_pTextDC;
    m_pTextDC = nullptr;
}

CWidget* CWidgetText::Clone(uint32_t uid) {
    auto* clone = new CWidgetText(m_pOwner);
    clone->CopyButtonFrom(*this, uid);
    std::memcpy(clone->m_szText, m_szText, sizeof m_szText);
    // The same size limits as in CreateTextTexture, checked again because the widget's size may
    // have changed since the drawer was made.
    if (m_pTextDC != nullptr && m_nWidth >= 1 && m_nHeight >= 1 && m_nWidth <= CTexture::GetMaxSize() &&
        m_nHeight <= CTexture::GetMaxSize()) {
        clone->m_pTextDC = new CTextureDC(m_nWidth, m_nHeight);
        // Request and line count go over before the SetText below draws with them.
        clone->m_pTextDC->m_textRequest = m_pTextDC->m_textRequest;
        clone->m_pTextDC->m_nLines = m_pTextDC->m_nLines;
        if (clone->m_pImage != nullptr) {
            // Releases the source's drawer held by the copied image.
            clone->m_pTextDC->AttachTo(clone->m_pImage->m_pTexture);
        }
        // Null draws m_szText, so a text the source was given through SetText does not appear on
        // the clone.
        clone->SetText(nullptr);
    } else if (clone->m_pImage != nullptr) {
        // No drawer of its own: the clone must not show the source's texture.
        delete clone->m_pImage;
        clone->m_pImage = nullptr;
    }
    return clone;
}

void CWidgetText::SetText(const char* text) {
    if (m_pTextDC != nullptr) {
        m_pTextDC->SetText(text != nullptr ? text : m_szText);
    }
}

void CWidgetText::CreateTextTexture() {
    if (m_nWidth < 1 || m_nHeight < 1) {
        return;
    }
    // A size below 1 has returned already and keeps the old drawer, while a side that is too large
    // loses it here and gets no new one.
    DeleteTextTexture();
    // A layout's size is outside input: a side the GL cannot take allocates nothing.
    const int maxSide = CTexture::GetMaxSize();
    if (m_nWidth > maxSide || m_nHeight > maxSide) {
        return;
    }
    m_pTextDC = new CTextureDC(m_nWidth, m_nHeight);
    m_pImage = new CBodyImage(m_pTextDC);
    // GL_ONE for the source fits colours already multiplied by their alpha; the usual source alpha
    // factor would darken the soft edges of the letters a second time.
    m_pImage->m_nBlendSrc = GL_ONE;
    m_pImage->m_nBlendDst = GL_ONE_MINUS_SRC_ALPHA;
    m_pImage->m_fPivotX = static_cast<float>(m_nWidth) / 2.0f;
    m_pImage->m_fPivotY = static_cast<float>(m_nHeight) / 2.0f;
    m_pImage->m_fX = m_fX;
    m_pImage->m_fY = m_fY;
}

namespace {

// The longest start of text that fits size - 1 bytes without cutting a UTF-8 character.
size_t textWidgetFit(std::string_view text, size_t size) {
    if (text.size() < size) {
        return text.size();
    }
    // Bytes of the form 10xxxxxx continue a character. If a three-byte character fills bytes 258
    // to 260 and size is 260, the cut starts at 259, steps back to the lead byte at 258 and drops
    // the whole character.
    size_t cut = size - 1;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return cut;
}

}  // namespace

bool CWidgetText::ReadTag(CIObasic& io, const char* token) {
    if (IsLayoutTag(token, "*TM_WH")) {
        // The base reads the new size first, since CreateTextTexture takes the widget's width and
        // height.
        CWidget::ReadTag(io, token);
        CreateTextTexture();
        return true;
    }
    if (CWidget::ReadTag(io, token)) {
        return true;
    }
    // Without a drawer the arguments still have to be consumed.
    STextRequest scratchStyle;
    int32_t scratchLines = 1;
    // These references stay valid to the end of the call: the one tag that replaces the drawer has
    // returned above.
    STextRequest& style = m_pTextDC != nullptr ? m_pTextDC->m_textRequest : scratchStyle;
    int32_t& lines = m_pTextDC != nullptr ? m_pTextDC->m_nLines : scratchLines;
    if (ReadTextStyle(style, io, token)) {
        return true;
    }
    if (IsLayoutTag(token, "*TXT_PRINT")) {
        // Four times the widget's own buffer, so that a text somewhat too long is shortened by
        // textWidgetFit at a character boundary.
        char text[4 * kTextSize];
        io.ReadDelimited(text, sizeof text, '"');
        const size_t length = textWidgetFit(text, kTextSize);
        std::memcpy(m_szText, text, length);
        m_szText[length] = '\0';
    } else if (IsLayoutTag(token, "*NUM_LINE")) {
        io.ReadInt(&lines);
    } else if (IsLayoutTag(token, "*TXT_SIZE_FIT_WIDTH")) {
        style.m_nFlags |= STextRequest::TEXT_FIT_WIDTH;
    } else if (IsLayoutTag(token, "*TXT_FONT")) {
        io.ReadDelimited(style.m_szFont, sizeof style.m_szFont, '"');
        int size = 0;
        // The size after the font name may be absent; the font size then stays as it was.
        if (io.ReadInt(&size) == 1) {
            style.m_fFontSize = static_cast<float>(size);
        }
    } else {
        return false;
    }
    return true;
}

}  // namespace Hollo3D
