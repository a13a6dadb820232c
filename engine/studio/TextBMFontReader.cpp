/*
 * Gives a TextBMFont its font file and text, from JSON keys in a fixed order or from binary
 * attributes as they are met. The two values are set by separate calls, so neither path has to
 * hold one back for the other.
 */
#include "engine/studio/TextBMFontReader.h"

#include "engine/studio/JsonValueReader.h"
#include "engine/studio/UibLoader.h"
#include "engine/ui/ClassRegistration.h"
#include "engine/ui/TextBMFont.h"

namespace lumostudio {

using lumo2d::ui::TextBMFont;
using lumo2d::ui::Widget;

namespace {

const lumo2d::ObjectFactory::TInfo textBMFontReaderType =
    lumo2d::ui::registerClass<TextBMFontReader>("TextBMFontReader");

}  // namespace

TextBMFontReader* TextBMFontReader::getInstance() {
    static TextBMFontReader* instance = new TextBMFontReader();
    return instance;
}

void TextBMFontReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::setPropsFromJson(widget, options);
    if (auto* label = dynamic_cast<TextBMFont*>(widget)) {
        const Resource font = getResourceFromJson(options, "fileNameData");
        if (font.type == static_cast<int>(Widget::TextureResType::LOCAL)) {
            label->setFntFile(font.path);
        }
        // Runs whether or not the font was accepted. A JSON node without "text" replaces the
        // label's text with the default, while a binary node without it leaves the text alone.
        label->setString(JsonValueReader::getInstance()->getStringValue(options, "text", "Text Label"));
    }
    setColorPropsFromJson(widget, options);
}

void TextBMFontReader::setPropsFromBinary(Widget* widget, const UibLoader* loader, const UibNode* options) {
    auto* label = dynamic_cast<TextBMFont*>(widget);
    // The handlers use label without a null test, so they may run only when the cast succeeded.
    // They capture locals by reference, so the table must not outlive this call.
    const BinaryAttribute own[] = {
        {"fileNameData",
         [&](const UibNode& member, const char*) {
             const Resource font = getResourceFromBinary(loader, &member);
             if (font.type == static_cast<int>(Widget::TextureResType::LOCAL)) {
                 label->setFntFile(font.path);
             }
         }},
        {"text", [&](const UibNode&, const char* value) { label->setString(value); }},
    };
    beginSetBasicProperties(widget);
    setAttributesFromBinary(widget, loader, options, attributesFor(label, own));
    endSetBasicProperties(widget);
}

}  // namespace lumostudio
