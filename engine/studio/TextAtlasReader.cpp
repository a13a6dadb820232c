/*
 * Collects the text, char-map image, cell size and start character of a TextAtlas and passes them
 * on through one setProperty call. Because that call needs all of them together, the binary path
 * stores each attribute in a local and calls only after the whole node is read, whatever the
 * attribute order. In both paths the type of the char map decides whether the call happens, while
 * the shared WidgetReader steps run either way.
 */
#include "engine/studio/TextAtlasReader.h"

#include "engine/studio/JsonValueReader.h"
#include "engine/studio/ReaderHelpers.h"
#include "engine/studio/UibLoader.h"
#include "engine/ui/ClassRegistration.h"
#include "engine/ui/TextAtlas.h"

#include <optional>

namespace lumostudio {

using lumo2d::ui::TextAtlas;
using lumo2d::ui::Widget;

namespace {

const lumo2d::ObjectFactory::TInfo textAtlasReaderType = lumo2d::ui::registerClass<TextAtlasReader>("TextAtlasReader");

// Also the starting values of the binary path, where one side may be given alone: an "itemWidth"
// of 16 by itself gives cells of 16 x 32.
constexpr int kTextAtlasItemWidth = 24;
constexpr int kTextAtlasItemHeight = 32;

}  // namespace

TextAtlasReader* TextAtlasReader::getInstance() {
    static TextAtlasReader* instance = new TextAtlasReader();
    return instance;
}

void TextAtlasReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::setPropsFromJson(widget, options);
    auto* textAtlas = dynamic_cast<TextAtlas*>(widget);
    const Resource charMap = getResourceFromJson(options, "charMapFileData");
    // With any other type the widget keeps its text and cell size too, not just its image, since
    // all of them travel in the one call.
    if (textAtlas != nullptr && charMap.type == static_cast<int>(Widget::TextureResType::LOCAL)) {
        const JsonValueReader* json = JsonValueReader::getInstance();
        textAtlas->setProperty(json->getStringValue(options, "stringValue", "12345678"), charMap.path,
                               json->getIntValue(options, "itemWidth", kTextAtlasItemWidth),
                               json->getIntValue(options, "itemHeight", kTextAtlasItemHeight),
                               json->getStringValue(options, "startCharMap", ""));
    }
    setColorPropsFromJson(widget, options);
}

void TextAtlasReader::setPropsFromBinary(Widget* widget, const UibLoader* loader, const UibNode* options) {
    auto* textAtlas = dynamic_cast<TextAtlas*>(widget);
    // Stays empty until the handler runs, which tells a node without a char map from one whose
    // char map has another type.
    std::optional<Resource> charMap;
    // Has no default text, unlike the JSON path: a binary node with a char map but no
    // "stringValue" sets an empty text.
    std::string stringValue;
    std::string startCharMap;
    int itemWidth = kTextAtlasItemWidth;
    int itemHeight = kTextAtlasItemHeight;
    const BinaryAttribute own[] = {
        {"charMapFileData",
         [&](const UibNode& member, const char*) { charMap = getResourceFromBinary(loader, &member); }},
        {"stringValue", [&](const UibNode&, const char* value) { stringValue = value; }},
        {"itemWidth",
         [&](const UibNode&, const char* value) { itemWidth = ReaderHelpers::truncateToInt(valueToFloat(value)); }},
        {"itemHeight",
         [&](const UibNode&, const char* value) { itemHeight = ReaderHelpers::truncateToInt(valueToFloat(value)); }},
        {"startCharMap", [&](const UibNode&, const char* value) { startCharMap = value; }},
    };
    beginSetBasicProperties(widget);
    setAttributesFromBinary(widget, loader, options, attributesFor(textAtlas, own));
    // Does not test textAtlas: charMap is filled only by a handler in own, and those handlers may
    // run only for a widget that passed the cast.
    if (charMap && charMap->type == static_cast<int>(Widget::TextureResType::LOCAL)) {
        textAtlas->setProperty(stringValue, charMap->path, itemWidth, itemHeight, startCharMap);
    }
    endSetBasicProperties(widget);
}

}  // namespace lumostudio
