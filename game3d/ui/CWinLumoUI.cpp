/*
 * Builds a window's widgets from a layout file. LoadLayout picks the reader by extension, and
 * LoadJson parses an editor document, sets the design size and walks the node tree through
 * LoadJsonNode, which calls itself for children. The small helpers read members with a default, so
 * a missing or mistyped entry gives a plain value instead of stopping the load. The editor's
 * coordinates have y upward and refer to an anchor point, while the widgets want the top left
 * corner with y downward. The window height must therefore be known before the first node is read.
 */
#include "game3d/ui/CWinLumoUI.h"

#include "game3d/core/CBodyImage.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/CTextureDC.h"
#include "game3d/core/LoadTextureCached.h"
#include "game3d/io/CDirectory.h"
#include "game3d/io/CIOmemory.h"
#include "game3d/io/CPackTar.h"
#include "game3d/ui/CWidgetButton.h"
#include "game3d/ui/CWidgetCheckbox.h"
#include "game3d/ui/CWidgetPicture.h"
#include "game3d/ui/CWidgetProgress.h"
#include "game3d/ui/CWidgetText.h"
#include "game3d/ui/LayoutTags.h"

#include <json/reader.h>
#include <json/value.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace Hollo3D {
namespace {

// A member of an object; null for anything else.
const Json::Value& lumoMember(const Json::Value& object, const char* name) {
    // One shared null value lets a reference be returned for anything that is no object, so
    // lookups can be chained without testing each level.
    static const Json::Value none;
    return object.isObject() ? object[name] : none;
}

// A file's number as an int, held to the int range (truncated toward zero inside it).
int clampedInt(double value) {
    // Converting a double outside the int range is undefined in C++, hence the clamp first: 1e12
    // becomes INT_MAX, -3.7 becomes -3.
    return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// The fallback stands in for a missing or null member, not for one of the wrong type: a text gives
// 0. A fraction such as 12.9 goes through clampedInt and gives 12.
int lumoInt(const Json::Value& object, const char* name, int fallback = 0) {
    const Json::Value& value = lumoMember(object, name);
    if (value.isNull()) {
        return fallback;
    }
    if (value.isBool() || value.isInt()) {
        return value.asInt();
    }
    return value.isNumeric() ? clampedInt(value.asDouble()) : 0;
}

// Same rule as lumoInt: the fallback for a missing member, 0 for one that is no number.
float lumoFloat(const Json::Value& object, const char* name, float fallback) {
    const Json::Value& value = lumoMember(object, name);
    if (value.isNull()) {
        return fallback;
    }
    return value.isNumeric() ? value.asFloat() : 0.0f;
}

std::string lumoString(const Json::Value& object, const char* name) {
    const Json::Value& value = lumoMember(object, name);
    return value.isString() ? value.asString() : std::string();
}

// A missing member is false. A layout node without "visible" is therefore hidden, and one without
// "touchAble" takes no touches.
bool lumoBool(const Json::Value& object, const char* name) {
    const Json::Value& value = lumoMember(object, name);
    return value.isBool() ? value.asBool() : (value.isNumeric() && value.asDouble() != 0.0);
}

// The texture of the object's "path", relative to the layout; null when there is none.
CTexture* lumoTexture(const Json::Value& options, const char* member) {
    const std::string path = lumoString(lumoMember(options, member), "path");
    // The relative path resolves against the current folder, which LoadLayout sets for the length
    // of the read.
    return path.empty() ? nullptr : LoadTextureCached(path.c_str(), true, false);
}

// The node's "children" when it is an array, else none.
const Json::Value& lumoChildren(const Json::Value& node) {
    static const Json::Value none(Json::arrayValue);
    const Json::Value& children = lumoMember(node, "children");
    return children.isArray() ? children : none;
}

}  // namespace

// The base gets no file name, so it loads nothing itself and LoadLayout handles both formats.
CWinLumoUI::CWinLumoUI(const char* layoutFile) : CWinUI(nullptr) {
    LoadLayout(layoutFile);
}

int CWinLumoUI::LoadLayout(const char* name) {
    if (name == nullptr) {
        return -1;
    }
    const char* extension = CDirectory::GetExtension(name);
    const bool ui2 = extension != nullptr && std::strcmp(extension, ".ui2") == 0;
    const bool json = extension != nullptr && std::strcmp(extension, ".json") == 0;
    if (!ui2 && !json) {
        return -1;
    }
    const std::string path = CDirectory::GetFullname(name);
    CIOmemory io;
    if (io.LoadFile(path.c_str(), LoaderPack()) == 0) {
        return -1;
    }
    // Not used by name, but it has to live until the reading below is finished, because the
    // layout's relative paths count from its folder.
    const CDirectory folder(path.c_str());
    if (ui2) {
        return ReadUI2(io);
    }
    // The length is passed along, so the buffer needs no terminating zero.
    return LoadJson(std::string(reinterpret_cast<const char*>(io.GetBuffer()), static_cast<size_t>(io.FileSize())));
}

int CWinLumoUI::LoadJson(const std::string& text) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    // Members are first written after this test, which is why a failed parse leaves the window as
    // it was.
    if (!reader->parse(text.data(), text.data() + text.size(), &root, nullptr) || !root.isObject()) {
        return -1;
    }
    const Json::Value& version = root["version"];
    std::printf("Lumo-Studio UI Version %s\n", version.isString() ? version.asCString() : "");
    // Set before the nodes are loaded: LoadJsonNode subtracts from m_nHeight to turn y around.
    m_nWidth = m_nDesignWidth = lumoInt(root, "designWidth");
    m_nHeight = m_nDesignHeight = lumoInt(root, "designHeight");
    // The result is the growth of the child list and not the number of top nodes, since nested
    // nodes add widgets as well and unknown ones add none.
    const size_t before = m_children.size();
    for (const Json::Value& child : lumoChildren(root["nodeTree"])) {
        LoadJsonNode(child);
    }
    return static_cast<int>(m_children.size() - before);
}

// Makes the widget for one node, then sets flags, size, pivot and position in that order, since
// each of the later steps uses the size. A class name without a branch makes no widget, but its
// children are still loaded; null therefore does not mean that nothing was added.
Hollo3D::CWidget* CWinLumoUI::LoadJsonNode(const Json::Value& node) {
    if (!node.isObject()) {
        return nullptr;
    }
    const std::string classname = lumoString(node, "classname");
    const Json::Value& options = node["options"];
    const std::string name = lumoString(options, "name");
    // The UID is packed from the first four bytes of the name; the fifth byte stays zero as the
    // terminator, and shorter names are filled up with zeros.
    char packed[5] = {};
    std::memcpy(packed, name.data(), std::min<size_t>(name.size(), 4));
    uint32_t uid = MakeUID(packed);
    // Names with the same first four letters collide: "Button1" and "Button2" both pack "Butt", so
    // the second takes the next free number and has to be looked up by that.
    while (GetWidget(uid) != nullptr) {
        std::printf("\t*** Warning Load json: UID(0x%x)'%s' already exsited!\n", uid, UIDText(uid).text);
        ++uid;
    }
    int width = lumoInt(options, "width");
    int height = lumoInt(options, "height");
    const int x = lumoInt(options, "x");
    const int y = lumoInt(options, "y");
    // Channels from 0 to 255 become 0 to 1; a missing one counts as 255, so a text without colours
    // is white.
    const float colour[3] = {static_cast<float>(lumoInt(options, "colorR", 255)) / 255.0f,
                             static_cast<float>(lumoInt(options, "colorG", 255)) / 255.0f,
                             static_cast<float>(lumoInt(options, "colorB", 255)) / 255.0f};

    Hollo3D::CWidget* widget = nullptr;
    CTexture* texture = nullptr;
    if (classname == "Button") {
        texture = lumoTexture(options, "normalData");
        widget = AddWidget(CWidgetButton::kTagButton, uid, width, height, texture);
    } else if (classname == "ImageView" || classname == "Sprite" || classname == "Panel") {
        texture = lumoTexture(options, classname == "Panel" ? "backGroundImageData" : "fileNameData");
        widget = AddWidget(CWidgetPicture::kTagPicture, uid, width, height, texture);
    } else if (classname == "CheckBox") {
        texture = lumoTexture(options, "backGroundBoxData");
        widget = AddWidget(CWidgetCheckbox::kTagCheckbox, uid, width, height, texture);
        if (widget != nullptr) {
            widget->SetCheck(lumoBool(options, "selectedState"));
        }
    } else if (classname == "LoadingBar") {
        texture = lumoTexture(options, "textureData");
        widget = AddWidget(CWidgetProgress::kTagProgress, uid, width, height, texture);
    } else if (classname == "Label" || classname == "TextField") {
        CWidgetText* label = AddWidgetText(uid, width, height, nullptr);
        // A text widget without a size has no drawer: nothing to style or draw.
        if (label != nullptr && label->m_pTextDC != nullptr) {
            STextRequest& style = label->m_pTextDC->m_textRequest;
            // The alignment is read for a Label but not for a TextField. Values other than 1 and 2
            // leave the flags as they are.
            if (classname == "Label") {
                const int align = lumoInt(options, "hAlignment");
                if (align == 1) {
                    style.m_nFlags |= STextRequest::TEXT_CENTER;
                } else if (align == 2) {
                    style.m_nFlags |= STextRequest::TEXT_RIGHT;
                }
            }
            label->m_pTextDC->m_nLines = 0;
            std::copy(colour, colour + 3, style.m_vColor);
            const int size = lumoInt(options, "fontSize");
            // A missing size or one of 0 becomes 20. The style is complete before SetText, which
            // draws at once.
            style.m_fFontSize = static_cast<float>(size == 0 ? 20 : size);
            label->SetText(lumoString(options, "text").c_str());
        }
        widget = label;
    } else if (classname == "PageView") {
        widget = AddWidget(CWidgetPicture::kTagPicture, uid, width, height, nullptr);
    }

    if (widget != nullptr) {
        if (lumoBool(options, "touchAble")) {
            widget->m_nFlags |= Hollo3D::CWidget::WIDGET_TOUCHABLE;
        } else {
            widget->m_nFlags &= ~Hollo3D::CWidget::WIDGET_TOUCHABLE;
        }
        widget->Show(lumoBool(options, "visible"), 0.0f);
        const float anchorX = lumoFloat(options, "anchorPointX", 0.5f);
        const float anchorY = lumoFloat(options, "anchorPointY", 0.5f);
        if (texture != nullptr) {
            // A side of 0 in the layout takes the texture's side; otherwise the layout's value
            // holds.
            widget->m_nWidth = width == 0 ? static_cast<int>(texture->m_nWidth) : width;
            widget->m_nHeight = height == 0 ? static_cast<int>(texture->m_nHeight) : height;
        }
        float sx = 1.0f;
        float sy = 1.0f;
        if (!lumoMember(options, "scaleX").isNull() || !lumoMember(options, "scaleY").isNull()) {
            sx = lumoFloat(options, "scaleX", 1.0f);
            sy = lumoFloat(options, "scaleY", 1.0f);
            // The widget's size takes the amount of the scale while the image key further down
            // keeps its sign: width 100 with scaleX -0.5 gives a width of 50 and a key scale of
            // -0.5.
            widget->m_nWidth = clampedInt(std::fabs(static_cast<double>(sx)) * widget->m_nWidth);
            widget->m_nHeight = clampedInt(std::fabs(static_cast<double>(sy)) * widget->m_nHeight);
        }
        const float w = static_cast<float>(widget->m_nWidth);
        const float h = static_cast<float>(widget->m_nHeight);
        if (CBodyImage* image = widget->GetBodyImage()) {
            image->m_fPivotX = anchorX * w;
            image->m_fPivotY = anchorY * h;
            image->m_key.scaleX = sx;
            image->m_key.scaleY = sy;
        }
        // From anchor to top left corner, with y turned around. In a window 640 high, a node at y
        // = 100 with height 40 and anchor 0.5 gets its top at 640 - (100 - 20 + 40) = 520, so its
        // middle lies at 540, which is 100 above the bottom.
        widget->SetPos(static_cast<float>(x) - anchorX * w,
                       static_cast<float>(m_nHeight) - (static_cast<float>(y) - anchorY * h + h));
    }

    for (const Json::Value& child : lumoChildren(node)) {
        Hollo3D::CWidget* made = LoadJsonNode(child);
        if (widget != nullptr && made != nullptr) {
            // The child has been placed as if its coordinates were the window's, and is now moved
            // by the parent's x and y. The y is subtracted because the editor counts upward: under
            // a parent at (200, 100) the child moves 200 right and 100 up.
            made->SetPos(made->m_fX + static_cast<float>(x), made->m_fY - static_cast<float>(y));
        }
    }
    return widget;
}

}  // namespace Hollo3D
