/*
 * Applies the options common to widgets, such as size, position, layout parameter, colour and
 * anchor, from JSON or binary nodes. JSON values are looked up by key and set at once, with the
 * colour group in a call of its own. Binary members arrive as named text in file order, so values
 * that belong together are gathered in the reader's fields after beginSetBasicProperties and
 * written by endSetBasicProperties. Those fields belong to the reader and not to the widget, so
 * one binary read must end before the same reader begins another. Images and fonts are resolved to
 * names by the helpers at the end of each path.
 */
#include "engine/studio/WidgetReader.h"

#include "engine/base/Director.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/FileUtils.h"
#include "engine/studio/GUIReader.h"
#include "engine/studio/JsonValueReader.h"
#include "engine/studio/ReaderHelpers.h"
#include "engine/studio/UibLoader.h"
#include "engine/ui/ClassRegistration.h"
#include "engine/ui/LinearLayoutParameter.h"
#include "engine/ui/RelativeLayoutParameter.h"
#include "engine/ui/Widget.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace lumostudio {

using lumo2d::Size;
using lumo2d::Vec2;
using lumo2d::ui::LinearLayoutParameter;
using lumo2d::ui::Margin;
using lumo2d::ui::RelativeLayoutParameter;
using lumo2d::ui::Widget;

namespace {

// The registration happens during static initialisation, so no other code has to call it.
const lumo2d::ObjectFactory::TInfo widgetReaderType = lumo2d::ui::registerClass<WidgetReader>("WidgetReader");

// C atoi without its overflow: values beyond the int range saturate.
int widgetReaderAtoi(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    // Reading stops at the first character that is no digit: "12px" gives 12, and text without a
    // leading number gives 0. "3000000000" fits the wider type and is then clamped to 2147483647.
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// A file name joins the UI file's folder; a sprite-frame name stands as it is.
std::string widgetReaderResource(const char* name, int resourceType) {
    // The type is a raw number from the file, so it may match neither enumerator; it then gives an
    // empty name, the same as no image. The name must not be null here, which getResourcePath
    // checks first.
    switch (resourceType) {
        case static_cast<int>(Widget::TextureResType::LOCAL):
            return ReaderHelpers::resourcePath(GUIReader::getInstance()->getFilePath(), name);
        case static_cast<int>(Widget::TextureResType::PLIST):
            return name;
        default:
            return {};
    }
}

Size widgetReaderWindowSize() {
    return lumo2d::Director::getInstance()->getWinSize();
}

// The members of a binary object, in file order.
template <typename Visit>
void widgetReaderForEachMember(const UibLoader* loader, const UibNode* object, Visit visit) {
    // A visitor can't stop the walk: a return inside it only moves on to the next member. When a
    // name occurs twice both are visited, so the later value wins.
    const UibNode* members = object->getChildArray(loader);
    for (int i = 0; i < object->getChildNum(); ++i) {
        visit(members[i].getName(loader), members[i]);
    }
}

}  // namespace

// Only text that reads as the number 1 is true; "true" and "2" are both false. The lambda calls
// valueToInt through this object each time, so whatever converter valueToInt holds also decides
// how flags are read.
WidgetReader::WidgetReader()
    : valueToInt(widgetReaderAtoi),
      valueToBool([this](const char* text) { return valueToInt(text) == 1; }),
      valueToFloat([](const char* text) { return static_cast<float>(lumo2d::utils::atof(text)); }) {}

WidgetReader* WidgetReader::getInstance() {
    static WidgetReader* instance = new WidgetReader();
    return instance;
}

void WidgetReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options) {
    const JsonValueReader* json = JsonValueReader::getInstance();
    // "ignoreSize" and "visible" are set only when present, so the widget keeps its own state
    // without them. Most other keys are set in any case, and a missing one writes the JSON
    // reader's fallback over the current value.
    if (json->checkObjectExist(options, "ignoreSize")) {
        widget->ignoreContentAdaptWithSize(json->getBooleanValue(options, "ignoreSize"));
    }
    widget->setSizeType(static_cast<Widget::SizeType>(json->getIntValue(options, "sizeType")));
    widget->setPositionType(static_cast<Widget::PositionType>(json->getIntValue(options, "positionType")));
    widget->setSizePercent(
        Vec2(json->getFloatValue(options, "sizePercentX"), json->getFloatValue(options, "sizePercentY")));
    widget->setPositionPercent(
        Vec2(json->getFloatValue(options, "positionPercentX"), json->getFloatValue(options, "positionPercentY")));
    Size size(json->getFloatValue(options, "width"), json->getFloatValue(options, "height"));
    if (json->getBooleanValue(options, "adaptScreen")) {
        size = widgetReaderWindowSize();
    }
    widget->setContentSize(size);
    widget->setTag(json->getIntValue(options, "tag"));
    widget->setActionTag(json->getIntValue(options, "actiontag"));
    widget->setTouchEnabled(json->getBooleanValue(options, "touchAble"));
    widget->setName(json->getStringValue(options, "name", "default"));
    widget->setPosition(Vec2(json->getFloatValue(options, "x"), json->getFloatValue(options, "y")));
    // Scale falls back to 1, because a missing key read as 0 would shrink the widget to nothing.
    widget->setScaleX(json->getFloatValue(options, "scaleX", 1.0f));
    widget->setScaleY(json->getFloatValue(options, "scaleY", 1.0f));
    widget->setRotation(json->getFloatValue(options, "rotation"));
    if (json->checkObjectExist(options, "visible")) {
        widget->setVisible(json->getBooleanValue(options, "visible"));
    }
    widget->setLocalZOrder(json->getIntValue(options, "ZOrder"));
    setLayoutParameterFromJson(widget, json->getSubDictionary(options, "layoutParameter"));
}

void WidgetReader::setLayoutParameterFromJson(Widget* widget, const rapidjson::Value& parameter) const {
    const JsonValueReader* json = JsonValueReader::getInstance();
    if (!json->checkObjectExist(parameter)) {
        return;
    }
    lumo2d::ui::LayoutParameter* rule = nullptr;
    // The number picks the kind of rule, and an unknown one returns before the margins are set, so
    // rule is never null below. The widget then keeps the layout parameter it had, as it does when
    // the node has none.
    switch (json->getIntValue(parameter, "type")) {
        case 2: {
            auto* relative = RelativeLayoutParameter::create();
            relative->setRelativeName(json->getStringValue(parameter, "relativeName", ""));
            relative->setRelativeToWidgetName(json->getStringValue(parameter, "relativeToName", ""));
            relative->setAlign(
                static_cast<RelativeLayoutParameter::RelativeAlign>(json->getIntValue(parameter, "align")));
            rule = relative;
            break;
        }
        case 1: {
            auto* linear = LinearLayoutParameter::create();
            linear->setGravity(
                static_cast<LinearLayoutParameter::LinearGravity>(json->getIntValue(parameter, "gravity")));
            rule = linear;
            break;
        }
        default:
            return;
    }
    rule->setMargin(Margin(json->getFloatValue(parameter, "marginLeft"), json->getFloatValue(parameter, "marginTop"),
                           json->getFloatValue(parameter, "marginRight"),
                           json->getFloatValue(parameter, "marginDown")));
    widget->setLayoutParameter(rule);
}

// A missing opacity leaves the widget's own, but each missing colour channel becomes 255: with
// only "colorR" given as 0, the colour is (0, 255, 255).
void WidgetReader::setColorPropsFromJson(Widget* widget, const rapidjson::Value& options) {
    const JsonValueReader* json = JsonValueReader::getInstance();
    if (json->checkObjectExist(options, "opacity")) {
        widget->setOpacity(static_cast<uint8_t>(json->getIntValue(options, "opacity")));
    }
    widget->setColor(lumo2d::Color3B(static_cast<uint8_t>(json->getIntValue(options, "colorR", 255)),
                                     static_cast<uint8_t>(json->getIntValue(options, "colorG", 255)),
                                     static_cast<uint8_t>(json->getIntValue(options, "colorB", 255))));
    // The anchor is set in this call and not in setPropsFromJson, so it must run before children
    // are attached to a parent whose anchor moves them.
    setAnchorPointForWidget(widget, options);
    widget->setFlippedX(json->getBooleanValue(options, "flipX"));
    widget->setFlippedY(json->getBooleanValue(options, "flipY"));
}

void WidgetReader::setAnchorPointForWidget(Widget* widget, const rapidjson::Value& options) const {
    const JsonValueReader* json = JsonValueReader::getInstance();
    const bool hasX = json->checkObjectExist(options, "anchorPointX");
    const bool hasY = json->checkObjectExist(options, "anchorPointY");
    if (!hasX && !hasY) {
        return;
    }
    // Each axis falls back by itself: from (0.5, 0.5), a node with only "anchorPointX" at 0 gives
    // (0, 0.5).
    const Vec2 current = widget->getAnchorPoint();
    widget->setAnchorPoint(Vec2(hasX ? json->getFloatValue(options, "anchorPointX") : current.x,
                                hasY ? json->getFloatValue(options, "anchorPointY") : current.y));
}

// Reads the basic members only, so colour, flip and anchor members are passed over. The closing
// call still writes the starting values, which leaves the widget white with the opacity and anchor
// it had.
void WidgetReader::setPropsFromBinary(Widget* widget, const UibLoader* loader, const UibNode* options) {
    beginSetBasicProperties(widget);
    widgetReaderForEachMember(loader, options, [&](const char* name, const UibNode& member) {
        setBasicAttributeFromBinary(widget, loader, name, member);
    });
    endSetBasicProperties(widget);
}

// The caller must put this between beginSetBasicProperties and endSetBasicProperties; without the
// first, gathered values start from the last widget read, and without the second they never reach
// this one. Common names are tried first, so an entry in the own table with such a name is never
// applied. Names that nobody knows are ignored.
void WidgetReader::setAttributesFromBinary(Widget* widget, const UibLoader* loader, const UibNode* options,
                                           std::span<const BinaryAttribute> own) {
    widgetReaderForEachMember(loader, options, [&](const char* name, const UibNode& member) {
        if (setBasicAttributeFromBinary(widget, loader, name, member) ||
            setColorAttributeFromBinary(widget, name, member.getValue(loader))) {
            return;
        }
        for (const BinaryAttribute& attribute : own) {
            if (std::strcmp(name, attribute.name) == 0) {
                attribute.apply(member, member.getValue(loader));
                return;
            }
        }
    });
}

// This touches none of the gathered fields and so needs no begin or end call. With no common names
// tried first, the table may also take over a common name.
void WidgetReader::setOwnAttributesFromBinary(const UibLoader* loader, const UibNode* options,
                                              std::span<const BinaryAttribute> own) const {
    widgetReaderForEachMember(loader, options, [&](const char* name, const UibNode& member) {
        for (const BinaryAttribute& attribute : own) {
            if (std::strcmp(name, attribute.name) == 0) {
                attribute.apply(member, member.getValue(loader));
                return;
            }
        }
    });
}

std::string WidgetReader::getFontName(const std::string& name) {
    // A font file beside the UI file wins over a system font or a search-path file of the same
    // name, but only if it exists.
    const std::string candidate = ReaderHelpers::resourcePath(GUIReader::getInstance()->getFilePath(), name);
    lumo2d::FileUtils* files = lumo2d::FileUtils::getInstance();
    if (!candidate.empty() && files != nullptr && files->isFileExist(candidate)) {
        return candidate;
    }
    // Otherwise a system font's name or a file under the search paths; a path above them is refused
    // for the widgets' own default font.
    const std::string confined = ReaderHelpers::resourcePath("", name);
    // A name that is given but refused gets the default font; an empty name is not replaced by it.
    return confined.empty() && !name.empty() ? std::string(kDefaultFontName) : confined;
}

// Returns true when the name is a basic one, so that callers stop looking for another handler.
// Values with a setter of their own go straight to the widget. Halves of a pair wait in the
// fields, because the setters for percents, size and position take both halves at once.
bool WidgetReader::setBasicAttributeFromBinary(Widget* widget, const UibLoader* loader, const char* name,
                                               const UibNode& member) {
    const char* value = member.getValue(loader);
    if (std::strcmp(name, "ignoreSize") == 0) {
        widget->ignoreContentAdaptWithSize(valueToBool(value));
    } else if (std::strcmp(name, "sizeType") == 0) {
        widget->setSizeType(static_cast<Widget::SizeType>(valueToInt(value)));
    } else if (std::strcmp(name, "positionType") == 0) {
        widget->setPositionType(static_cast<Widget::PositionType>(valueToInt(value)));
    } else if (std::strcmp(name, "sizePercentX") == 0) {
        m_sizePercentX = valueToFloat(value);
    } else if (std::strcmp(name, "sizePercentY") == 0) {
        m_sizePercentY = valueToFloat(value);
    } else if (std::strcmp(name, "positionPercentX") == 0) {
        m_positionPercentX = valueToFloat(value);
    } else if (std::strcmp(name, "positionPercentY") == 0) {
        m_positionPercentY = valueToFloat(value);
    } else if (std::strcmp(name, "width") == 0) {
        // Size has a second reason to wait: "ignoreSize" may come later in the file and decides
        // whether width and height are used at all.
        m_width = valueToFloat(value);
    } else if (std::strcmp(name, "height") == 0) {
        m_height = valueToFloat(value);
    } else if (std::strcmp(name, "tag") == 0) {
        widget->setTag(valueToInt(value));
    } else if (std::strcmp(name, "actiontag") == 0) {
        widget->setActionTag(valueToInt(value));
    } else if (std::strcmp(name, "touchAble") == 0) {
        widget->setTouchEnabled(valueToBool(value));
    } else if (std::strcmp(name, "name") == 0) {
        widget->setName(value[0] != '\0' ? value : "default");
    } else if (std::strcmp(name, "x") == 0) {
        m_position.x = valueToFloat(value);
    } else if (std::strcmp(name, "y") == 0) {
        m_position.y = valueToFloat(value);
    } else if (std::strcmp(name, "scaleX") == 0) {
        widget->setScaleX(valueToFloat(value));
    } else if (std::strcmp(name, "scaleY") == 0) {
        widget->setScaleY(valueToFloat(value));
    } else if (std::strcmp(name, "rotation") == 0) {
        widget->setRotation(valueToFloat(value));
    } else if (std::strcmp(name, "visible") == 0) {
        widget->setVisible(valueToBool(value));
    } else if (std::strcmp(name, "ZOrder") == 0) {
        widget->setLocalZOrder(valueToInt(value));
    } else if (std::strcmp(name, "layoutParameter") == 0) {
        setLayoutParameterFromBinary(widget, loader, &member);
    } else {
        return false;
    }
    return true;
}

// Tells by its result whether the name was taken, like the basic handler. Flips are applied at
// once, while opacity, colour and anchor wait for endSetBasicProperties.
bool WidgetReader::setColorAttributeFromBinary(Widget* widget, const char* name, const char* value) {
    if (std::strcmp(name, "opacity") == 0) {
        m_opacity = valueToInt(value);
    } else if (std::strcmp(name, "colorR") == 0) {
        m_color.r = static_cast<uint8_t>(valueToInt(value));
    } else if (std::strcmp(name, "colorG") == 0) {
        m_color.g = static_cast<uint8_t>(valueToInt(value));
    } else if (std::strcmp(name, "colorB") == 0) {
        m_color.b = static_cast<uint8_t>(valueToInt(value));
    } else if (std::strcmp(name, "flipX") == 0) {
        widget->setFlippedX(valueToBool(value));
    } else if (std::strcmp(name, "flipY") == 0) {
        widget->setFlippedY(valueToBool(value));
    } else if (std::strcmp(name, "anchorPointX") == 0) {
        m_anchorPoint.x = valueToFloat(value);
    } else if (std::strcmp(name, "anchorPointY") == 0) {
        m_anchorPoint.y = valueToFloat(value);
    } else {
        return false;
    }
    return true;
}

void WidgetReader::setLayoutParameterFromBinary(Widget* widget, const UibLoader* loader,
                                                const UibNode* parameter) const {
    // Both kinds are created and filled because "type" may stand after the members it governs: a
    // "gravity" read first would otherwise have nowhere to go. Only the chosen one is attached.
    auto* linear = LinearLayoutParameter::create();
    auto* relative = RelativeLayoutParameter::create();
    int type = -1;
    Margin margin;
    widgetReaderForEachMember(loader, parameter, [&](const char* name, const UibNode& member) {
        const char* value = member.getValue(loader);
        if (std::strcmp(name, "type") == 0) {
            type = valueToInt(value);
        } else if (std::strcmp(name, "gravity") == 0) {
            linear->setGravity(static_cast<LinearLayoutParameter::LinearGravity>(valueToInt(value)));
        } else if (std::strcmp(name, "relativeName") == 0) {
            relative->setRelativeName(value);
        } else if (std::strcmp(name, "relativeToName") == 0) {
            relative->setRelativeToWidgetName(value);
        } else if (std::strcmp(name, "align") == 0) {
            relative->setAlign(static_cast<RelativeLayoutParameter::RelativeAlign>(valueToInt(value)));
        } else if (std::strcmp(name, "marginLeft") == 0) {
            margin.left = valueToFloat(value);
        } else if (std::strcmp(name, "marginTop") == 0) {
            margin.top = valueToFloat(value);
        } else if (std::strcmp(name, "marginRight") == 0) {
            margin.right = valueToFloat(value);
        } else if (std::strcmp(name, "marginDown") == 0) {
            margin.bottom = valueToFloat(value);
        }
    });
    linear->setMargin(margin);
    relative->setMargin(margin);
    // With no type, or one other than 1 or 2, the widget's present layout parameter stays.
    if (type == 2) {
        widget->setLayoutParameter(relative);
    } else if (type == 1) {
        widget->setLayoutParameter(linear);
    }
}

void WidgetReader::beginSetBasicProperties(Widget* widget) {
    // What a node lacks takes the defaults a JSON node gets, never the previous node's values.
    m_sizePercentX = 0;
    m_sizePercentY = 0;
    m_positionPercentX = 0;
    m_positionPercentY = 0;
    m_width = 0;
    m_height = 0;
    m_isAdaptScreen = false;
    // Position, opacity and anchor start from the widget's own values, so a node that lacks them,
    // or gives one axis only, writes back what was there.
    m_position = widget->getPosition();
    m_color = lumo2d::Color3B(255, 255, 255);
    // White goes to the widget at once and m_color holds the same value, so the closing write
    // changes nothing unless a colour member was read.
    widget->setColor(m_color);
    m_opacity = widget->getOpacity();
    m_anchorPoint = widget->getAnchorPoint();
}

// Runs once after the last member and writes what was gathered. A colour, position or anchor set
// directly on the widget in between is overwritten here.
void WidgetReader::endSetBasicProperties(Widget* widget) {
    widget->setPositionPercent(Vec2(m_positionPercentX, m_positionPercentY));
    widget->setSizePercent(Vec2(m_sizePercentX, m_sizePercentY));
    if (m_isAdaptScreen) {
        const Size window = widgetReaderWindowSize();
        m_width = window.width;
        m_height = window.height;
    }
    widget->setColor(m_color);
    widget->setOpacity(static_cast<uint8_t>(m_opacity));
    // A widget that takes its size from its content keeps that size; the file's width and height
    // are dropped.
    if (!widget->isIgnoreSize()) {
        widget->setContentSize(Size(m_width, m_height));
    }
    widget->setPosition(m_position);
    widget->setAnchorPoint(m_anchorPoint);
}

std::string WidgetReader::getResourcePath(const rapidjson::Value& dict, const char* key, int resourceType) const {
    const char* name = JsonValueReader::getInstance()->getStringValue(dict, key);
    return name == nullptr ? std::string() : widgetReaderResource(name, resourceType);
}

// The path is found by place, as the text of the first child, and not by its name. Text shorter
// than three characters counts as no image: "ab" gives an empty path, while "a.b" is resolved.
std::string WidgetReader::getResourcePathFromBinary(const UibLoader* loader, const UibNode* resource,
                                                    int resourceType) const {
    if (resource->getChildNum() == 0) {
        return {};
    }
    const char* name = resource->getChildArray(loader)[0].getValue(loader);
    return std::strlen(name) < 3 ? std::string() : widgetReaderResource(name, resourceType);
}

WidgetReader::Resource WidgetReader::getResourceFromJson(const rapidjson::Value& options, const char* key) const {
    const JsonValueReader* json = JsonValueReader::getInstance();
    const rapidjson::Value& resource = json->getSubDictionary(options, key);
    // The type has to be read first, because it decides whether the path is joined to the folder
    // or kept as a frame name.
    const int type = json->getIntValue(resource, "resourceType");
    return {getResourcePath(resource, "path", type), type};
}

WidgetReader::Resource WidgetReader::getResourceFromBinary(const UibLoader* loader, const UibNode* resource) const {
    // The type is the third child, again by place; a resource with fewer than three children gets
    // type 0, and its path is resolved under that type.
    const int type = resource->getChildNum() >= 3 ? valueToInt(resource->getChildArray(loader)[2].getValue(loader)) : 0;
    return {getResourcePathFromBinary(loader, resource, type), type};
}

}  // namespace lumostudio
