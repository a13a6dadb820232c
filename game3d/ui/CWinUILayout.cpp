/*
 * Builds a window from ui2 text: its own fields from the window block, its children from the
 * widget blocks. LoadUI2 loads the file and passes the open stream to ReadUI2, which checks the
 * leading tag and then dispatches top-level tokens. MakeLayoutWidget doubles as the test for a
 * widget tag, and ReadWidgetBlock takes over the object it makes. The readers share one stream
 * position, so each block must be read through its closing brace before the loop goes on. Parent
 * links come last.
 */
#include "game3d/io/CDirectory.h"
#include "game3d/io/CIOmemory.h"
#include "game3d/io/CPackTar.h"
#include "game3d/ui/CWidgetAscii.h"
#include "game3d/ui/CWidgetButton.h"
#include "game3d/ui/CWidgetCheckbox.h"
#include "game3d/ui/CWidgetFrame.h"
#include "game3d/ui/CWidgetPicture.h"
#include "game3d/ui/CWidgetProgress.h"
#include "game3d/ui/CWidgetSlider.h"
#include "game3d/ui/CWidgetText.h"
#include "game3d/ui/CWinUI.h"
#include "game3d/ui/LayoutTags.h"

#include <cstdio>
#include <string>

namespace Hollo3D {

int CWinUI::LoadUI2(const char* file) {
    const std::string path = CDirectory::GetFullname(file);
    CIOmemory io;
    if (path.empty() || io.LoadFile(path.c_str(), LoaderPack()) == 0) {
        return -1;
    }
    // Must stay a named local: image names are resolved while ReadUI2 runs, so the folder has to
    // hold until it returns.
    const CDirectory folder(path.c_str());
    return ReadUI2(io);
}

int CWinUI::ReadUI2(CIObasic& io) {
    char token[kLayoutTokenSize];
    if (!io.IsOpen() || io.ReadString(token, sizeof token) != 1 || !IsLayoutTag(token, "*UI2_FORMAT")) {
        return -1;
    }
    int version = 0;
    io.ReadInt(&version);
    int count = 0;
    while (io.ReadString(token, sizeof token) == 1) {
        if (IsLayoutTag(token, "*WIN_UI")) {
            ReadWindowBlock(io);
        } else if (CWidget* widget = MakeLayoutWidget(token)) {
            ++count;
            ReadWidgetBlock(io, widget);
        } else {
            io.SkipComment(token);
        }
    }
    // Linking waits until all blocks are read, so a widget may name a parent that stands further
    // down in the text. A parent UID of 0 means none.
    for (CWidget* child : m_children) {
        if (child->m_nParentUID != 0) {
            child->LinkParent(child->m_nParentUID);
        }
    }
    return count;
}

void CWinUI::ReadWindowBlock(CIObasic& io) {
    io.ReadDelimited(m_szName, sizeof m_szName, '"');
    io.SkipTo("{");
    char token[kLayoutTokenSize];
    while (io.ReadString(token, sizeof token) == 1) {
        // The window is a widget too, so the shared tags go to the base reader first; only those
        // it declines are compared below.
        if (CWidget::ReadTag(io, token)) {
            continue;
        }
        if (IsLayoutTag(token, "*FULLSCREEN_WH")) {
            io.ReadInt2(&m_nDesignWidth, &m_nDesignHeight);
        } else if (IsLayoutTag(token, "*PIVOT")) {
            io.ReadFloat2(&m_fPivotX, &m_fPivotY);
        } else if (IsLayoutTag(token, "}")) {
            // Taken at the closing brace, when the position tags have been read. Text that ends
            // before the brace leaves the design origin as it was.
            m_fDesignX = m_fX;
            m_fDesignY = m_fY;
            return;
        } else {
            io.SkipComment(token);
        }
    }
}

// The caller owns the result until ReadWidgetBlock puts it in m_children.
CWidget* CWinUI::MakeLayoutWidget(const char* kind) {
    if (IsLayoutTag(kind, "*WIDGET_BUTTON")) {
        return new CWidgetButton(this);
    }
    if (IsLayoutTag(kind, "*WIDGET_CHECKBOX")) {
        return new CWidgetCheckbox(this);
    }
    if (IsLayoutTag(kind, "*WIDGET_SLIDER")) {
        return new CWidgetSlider(this);
    }
    if (IsLayoutTag(kind, "*WIDGET_PICTURE")) {
        return new CWidgetPicture(this);
    }
    if (IsLayoutTag(kind, "*WIDGET_ASCII")) {
        return new CWidgetAscii(this);
    }
    if (IsLayoutTag(kind, "*WIDGET_FRAME")) {
        return new CWidgetFrame(this);
    }
    if (IsLayoutTag(kind, "*WIDGET_PROGRESS")) {
        return new CWidgetProgress(this);
    }
    if (IsLayoutTag(kind, "*WIDGET_TEXT_DC")) {
        return new CWidgetText(this);
    }
    return nullptr;
}

void CWinUI::ReadWidgetBlock(CIObasic& io, CWidget* widget) {
    const uint32_t uid = io.ReadUID('\'');
    // Looked up before the new widget is added, or it would find itself. A duplicate is only
    // reported: it still joins the list.
    if (GetWidget(uid) != nullptr) {
        std::printf("\t*** Warning Load UI2: UID(%s) already exsited!\n", UIDText(uid).text);
    }
    m_children.push_back(widget);
    widget->m_nUID = uid;
    io.SkipTo("{");
    char token[kLayoutTokenSize];
    while (io.ReadString(token, sizeof token) == 1 && !IsLayoutTag(token, "}")) {
        if (!widget->ReadTag(io, token)) {
            io.SkipComment(token);
        }
    }
    // These steps need the finished block: only now is it known whether a tag gave the picture an
    // image. One without gets a filled, outlined shape instead. The cast also accepts classes
    // derived from CWidgetPicture.
    if (widget->m_nType == CWidgetText::kTagText) {
        static_cast<CWidgetText*>(widget)->SetText(nullptr);
    } else if (widget->m_nType == CWidgetSlider::kTagSlider) {
        static_cast<CWidgetSlider*>(widget)->SetIndex(0, 0);
    } else if (auto* picture = dynamic_cast<CWidgetPicture*>(widget);
               picture != nullptr && picture->m_pImage == nullptr) {
        widget->SetShape(WIDGET_FILL | WIDGET_OUTLINE, 1.0f, 1.0f, 1.0f);
    }
}

}  // namespace Hollo3D
