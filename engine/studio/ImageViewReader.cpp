/*
 * Fills an image view from a UI file node: its picture, nine-slice switch, size and cap insets.
 * The JSON route reads the nine-slice values only when the switch is on. The binary route handles
 * attributes one at a time through callbacks, so it updates each side of the size separately and
 * holds the cap insets back until the switch is known.
 */
#include "engine/studio/ImageViewReader.h"

#include "engine/studio/JsonValueReader.h"
#include "engine/studio/UibLoader.h"
#include "engine/ui/ClassRegistration.h"
#include "engine/ui/ImageView.h"

namespace lumostudio {

using lumo2d::Rect;
using lumo2d::Size;
using lumo2d::ui::ImageView;
using lumo2d::ui::Widget;

namespace {

// Registered under the same name that GUIReader's constructor uses.
const lumo2d::ObjectFactory::TInfo imageViewReaderType = lumo2d::ui::registerClass<ImageViewReader>("ImageViewReader");

}  // namespace

ImageViewReader* ImageViewReader::getInstance() {
    static ImageViewReader* instance = new ImageViewReader();
    return instance;
}

void ImageViewReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::setPropsFromJson(widget, options);
    // The picture and nine-slice values need a real ImageView; other widgets go straight on to the
    // colour properties.
    if (auto* imageView = dynamic_cast<ImageView*>(widget)) {
        const JsonValueReader* json = JsonValueReader::getInstance();
        const Resource image = getResourceFromJson(options, "fileNameData");
        imageView->loadTexture(image.path, static_cast<Widget::TextureResType>(image.type));
        const bool scale9 = json->getBooleanValue(options, "scale9Enable");
        imageView->setScale9Enabled(scale9);
        if (scale9) {
            // Each side defaults to 80 by itself: a nine-slice node with only "scale9Width" 200
            // becomes 200 x 80.
            imageView->setContentSize(Size(json->getFloatValue(options, "scale9Width", 80),
                                           json->getFloatValue(options, "scale9Height", 80)));
            imageView->setCapInsets(Rect(
                json->getFloatValue(options, "capInsetsX"), json->getFloatValue(options, "capInsetsY"),
                json->getFloatValue(options, "capInsetsWidth", 1), json->getFloatValue(options, "capInsetsHeight", 1)));
        }
    }
    setColorPropsFromJson(widget, options);
}

void ImageViewReader::setPropsFromBinary(Widget* widget, const UibLoader* loader, const UibNode* options) {
    WidgetReader::setPropsFromBinary(widget, loader, options);
    auto* imageView = dynamic_cast<ImageView*>(widget);
    Rect capInsets;
    // The callbacks use imageView, loader and capInsets by reference and are valid only during
    // this call. Creating them does not touch the image view, which may be null.
    const BinaryAttribute own[] = {
        {"fileNameData",
         [&](const UibNode& member, const char*) {
             const Resource image = getResourceFromBinary(loader, &member);
             imageView->loadTexture(image.path, static_cast<Widget::TextureResType>(image.type));
         }},
        {"scale9Enable", [&](const UibNode&, const char* value) { imageView->setScale9Enabled(valueToBool(value)); }},
        {"scale9Width",
         [&](const UibNode&, const char* value) {
             // Changes the width and keeps the current height, so the two size keys can come in
             // either order. From 10 x 10, a width of 120 gives 120 x 10, and a height of 40 then
             // gives 120 x 40. This does not wait for "scale9Enable".
             imageView->setContentSize(Size(valueToFloat(value), imageView->getContentSize().height));
         }},
        {"scale9Height",
         [&](const UibNode&, const char* value) {
             imageView->setContentSize(Size(imageView->getContentSize().width, valueToFloat(value)));
         }},
        {"capInsetsX", [&](const UibNode&, const char* value) { capInsets.origin.x = valueToFloat(value); }},
        {"capInsetsY", [&](const UibNode&, const char* value) { capInsets.origin.y = valueToFloat(value); }},
        {"capInsetsWidth", [&](const UibNode&, const char* value) { capInsets.size.width = valueToFloat(value); }},
        {"capInsetsHeight", [&](const UibNode&, const char* value) { capInsets.size.height = valueToFloat(value); }},
    };
    beginSetBasicProperties(widget);
    setAttributesFromBinary(widget, loader, options, attributesFor(imageView, own));
    // Checked after the walk, since the switch may follow the insets in the file. With nine-slice
    // off the collected insets are dropped.
    if (imageView != nullptr && imageView->isScale9Enabled()) {
        imageView->setCapInsets(capInsets);
    }
    endSetBasicProperties(widget);
}

}  // namespace lumostudio
