/*
 * Applies the panel part of a UI node to a Layout after the base widget reader has run. The JSON
 * path reads each option with a default and hands it to the panel at once. In the binary path the
 * table's handlers either set the panel directly or store into locals, which are applied together
 * after the attribute pass, so the order of those attributes in the node does not matter. The
 * binary path also works through members of the reader, such as m_isAdaptScreen, m_color and
 * m_opacity, so two nodes cannot be read through the shared instance at the same time.
 */
#include "engine/studio/LayoutReader.h"

#include "engine/base/Director.h"
#include "engine/studio/JsonValueReader.h"
#include "engine/studio/UibLoader.h"
#include "engine/ui/ClassRegistration.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"

namespace lumostudio {

using lumo2d::Color3B;
using lumo2d::Rect;
using lumo2d::Size;
using lumo2d::Vec2;
using lumo2d::ui::Layout;
using lumo2d::ui::Widget;

namespace {

// Defined for its initialiser: registerClass runs during static initialisation, and the constant
// is not read afterwards.
const lumo2d::ObjectFactory::TInfo layoutReaderType = lumo2d::ui::registerClass<LayoutReader>("LayoutReader");

// The JSON background colours of a panel that names none: solid, gradient start and end.
struct LayoutReaderColours {
    Color3B solid;
    Color3B start;
    Color3B end;
};

// The first match decides, so a class has to be tested before any class it derives from. A list
// view whose node lacks bgColorR, bgColorG and bgColorB gets the solid colour (150, 150, 255).
LayoutReaderColours layoutReaderDefaults(const Layout* panel) {
    const Color3B white(255, 255, 255);
    if (dynamic_cast<const lumo2d::ui::PageView*>(panel) != nullptr) {
        return {Color3B(150, 150, 100), white, Color3B(255, 150, 100)};
    }
    if (dynamic_cast<const lumo2d::ui::ListView*>(panel) != nullptr) {
        return {Color3B(150, 150, 255), white, Color3B(150, 150, 255)};
    }
    if (dynamic_cast<const lumo2d::ui::ScrollView*>(panel) != nullptr) {
        return {Color3B(255, 150, 100), white, Color3B(255, 150, 100)};
    }
    return {Color3B(150, 200, 255), white, Color3B(150, 200, 255)};
}

// Three int channels of JSON options, each cut to its low 8 bits.
Color3B layoutReaderJsonColour(const rapidjson::Value& options, const char* const (&keys)[3], const Color3B& fallback) {
    // Each missing channel falls back by itself, so a node with only the red key keeps the
    // fallback's green and blue. An out-of-range 300 becomes 44 and -1 becomes 255.
    const JsonValueReader* json = JsonValueReader::getInstance();
    return Color3B(static_cast<uint8_t>(json->getIntValue(options, keys[0], fallback.r)),
                   static_cast<uint8_t>(json->getIntValue(options, keys[1], fallback.g)),
                   static_cast<uint8_t>(json->getIntValue(options, keys[2], fallback.b)));
}

}  // namespace

LayoutReader* LayoutReader::getInstance() {
    static LayoutReader* instance = new LayoutReader();
    return instance;
}

void LayoutReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::setPropsFromJson(widget, options);
    if (auto* panel = dynamic_cast<Layout*>(widget)) {
        const JsonValueReader* json = JsonValueReader::getInstance();
        // adaptScreen wins over width and height, which are then not read. Otherwise a missing
        // side gives 0.
        panel->setContentSize(
            json->getBooleanValue(options, "adaptScreen")
                ? lumo2d::Director::getInstance()->getWinSize()
                : Size(json->getFloatValue(options, "width"), json->getFloatValue(options, "height")));
        panel->setClippingEnabled(json->getBooleanValue(options, "clipAble"));
        const bool scale9 = json->getBooleanValue(options, "backGroundScale9Enable");
        panel->setBackGroundImageScale9Enabled(scale9);
        const LayoutReaderColours defaults = layoutReaderDefaults(panel);
        const Color3B solid = layoutReaderJsonColour(options, {"bgColorR", "bgColorG", "bgColorB"}, defaults.solid);
        const Color3B start =
            layoutReaderJsonColour(options, {"bgStartColorR", "bgStartColorG", "bgStartColorB"}, defaults.start);
        const Color3B end =
            layoutReaderJsonColour(options, {"bgEndColorR", "bgEndColorG", "bgEndColorB"}, defaults.end);
        panel->setBackGroundColorVector(
            Vec2(json->getFloatValue(options, "vectorX"), json->getFloatValue(options, "vectorY", -0.5f)));
        const auto opacity = static_cast<uint8_t>(json->getIntValue(options, "bgColorOpacity", 100));
        panel->setBackGroundColorType(
            static_cast<Layout::BackGroundColorType>(json->getIntValue(options, "colorType", 1)));
        // The gradient pair and the solid colour go through different overloads, and both are
        // passed on whatever colorType says.
        panel->setBackGroundColor(start, end);
        panel->setBackGroundColor(solid);
        panel->setBackGroundColorOpacity(opacity);
        const Resource image = getResourceFromJson(options, "backGroundImageData");
        panel->setBackGroundImage(image.path, static_cast<Widget::TextureResType>(image.type));
        // The insets are passed on only for a nine-slice background; a node that names none gives
        // (0, 0, 1, 1).
        if (scale9) {
            panel->setBackGroundImageCapInsets(Rect(json->getFloatValue(options, "capInsetsX"),
                                                    json->getFloatValue(options, "capInsetsY"),
                                                    json->getFloatValue(options, "capInsetsWidth", 1.0f),
                                                    json->getFloatValue(options, "capInsetsHeight", 1.0f)));
        }
        panel->setLayoutType(static_cast<Layout::Type>(json->getIntValue(options, "layoutType")));
        panel->setBackGroundImageColor(
            layoutReaderJsonColour(options, {"colorR", "colorG", "colorB"}, Color3B(255, 255, 255)));
        panel->setBackGroundImageOpacity(static_cast<uint8_t>(json->getIntValue(options, "opacity", 255)));
    }
    // Stands outside the cast test, so it runs for a widget of any class. ScrollViewReader makes
    // the same call again after its own settings.
    setColorPropsFromJson(widget, options);
}

void LayoutReader::setPropsFromBinary(Widget* widget, const UibLoader* loader, const UibNode* options) {
    WidgetReader::setPropsFromBinary(widget, loader, options);
    // Null when the widget is not a Layout. The handlers below use it without a test, so they may
    // run only when the cast succeeded.
    auto* panel = dynamic_cast<Layout*>(widget);
    beginSetBasicProperties(widget);
    Color3B solid(0, 0, 0);
    Color3B start(0, 0, 0);
    Color3B end(0, 0, 0);
    Vec2 vector;
    // Starts from the panel's own opacity, so a node without bgColorOpacity writes the same value
    // back. The colours, the vector and the layout type have no such start: their initial values
    // replace the panel's when the node lacks them.
    int opacity = panel != nullptr ? panel->getBackGroundColorOpacity() : 0;
    Rect capInsets;
    int layoutType = 0;
    // The returned handler keeps a reference to the component, so the variable passed in must
    // outlive the attribute pass.
    auto channel = [this](uint8_t& component) {
        return [this, &component](const UibNode&, const char* value) {
            component = static_cast<uint8_t>(valueToInt(value));
        };
    };
    auto number = [this](float& stored) {
        return [this, &stored](const UibNode&, const char* value) { stored = valueToFloat(value); };
    };
    // The adaptScreen handler only records a flag in the reader; unlike the JSON path, this method
    // sets no size itself.
    const BinaryAttribute own[] = {
        {"adaptScreen", [&](const UibNode&, const char* value) { m_isAdaptScreen = valueToBool(value); }},
        {"clipAble", [&](const UibNode&, const char* value) { panel->setClippingEnabled(valueToBool(value)); }},
        {"backGroundScale9Enable",
         [&](const UibNode&, const char* value) { panel->setBackGroundImageScale9Enabled(valueToBool(value)); }},
        {"colorType",
         [&](const UibNode&, const char* value) {
             panel->setBackGroundColorType(static_cast<Layout::BackGroundColorType>(valueToInt(value)));
         }},
        {"backGroundImageData",
         [&](const UibNode& member, const char*) {
             // A member without children leaves the panel's present image alone, while the JSON
             // path calls setBackGroundImage for every panel.
             if (member.getChildNum() > 0) {
                 const Resource image = getResourceFromBinary(loader, &member);
                 panel->setBackGroundImage(image.path, static_cast<Widget::TextureResType>(image.type));
             }
         }},
        {"bgColorR", channel(solid.r)},
        {"bgColorG", channel(solid.g)},
        {"bgColorB", channel(solid.b)},
        {"bgStartColorR", channel(start.r)},
        {"bgStartColorG", channel(start.g)},
        {"bgStartColorB", channel(start.b)},
        {"bgEndColorR", channel(end.r)},
        {"bgEndColorG", channel(end.g)},
        {"bgEndColorB", channel(end.b)},
        {"vectorX", number(vector.x)},
        {"vectorY", number(vector.y)},
        {"bgColorOpacity", [&](const UibNode&, const char* value) { opacity = valueToInt(value); }},
        {"capInsetsX", number(capInsets.origin.x)},
        {"capInsetsY", number(capInsets.origin.y)},
        {"capInsetsWidth", number(capInsets.size.width)},
        {"capInsetsHeight", number(capInsets.size.height)},
        {"layoutType", [&](const UibNode&, const char* value) { layoutType = valueToInt(value); }},
    };
    setAttributesFromBinary(widget, loader, options, attributesFor(panel, own));
    if (panel != nullptr) {
        // Colours wait until here because their channels arrive as separate attributes: 10, 20 and
        // 30 for red, green and blue become one Color3B only once all three have been seen.
        panel->setBackGroundColor(start, end);
        panel->setBackGroundColor(solid);
        panel->setBackGroundColorVector(vector);
        panel->setBackGroundColorOpacity(static_cast<uint8_t>(opacity));
        // No handler in the table fills m_color or m_opacity. They are the reader's own state,
        // read after the pass and before endSetBasicProperties.
        panel->setBackGroundImageColor(m_color);
        panel->setBackGroundImageOpacity(static_cast<uint8_t>(m_opacity));
        // Asks the panel instead of the node, so nine-slice that was already on counts even if the
        // node lacks backGroundScale9Enable.
        if (panel->isBackGroundImageScale9Enabled()) {
            panel->setBackGroundImageCapInsets(capInsets);
        }
        panel->setLayoutType(static_cast<Layout::Type>(layoutType));
    }
    // Closes what beginSetBasicProperties opened, so it must run for a widget that is not a panel
    // too.
    endSetBasicProperties(widget);
}

}  // namespace lumostudio
