#pragma once
// The builder of UI files of version 250 and later, JSON and binary: each node's widget and reader
// are made by class name; a widget whose class has no reader is read by the reader of its nearest
// base class that has one and then gets its "customProperty" through the parser registered for its
// class. A child of a page view becomes a page (a child that is no panel stays a plain child), a
// child of a list view an item, and a child of any other panel joins it as it is; under any other
// widget it is first moved by the parent's anchor point (in points, and as a percent when it is
// placed by percent).

#include "engine/studio/WidgetPropertiesReader.h"

namespace lumostudio {

class WidgetPropertiesReader0300 : public WidgetPropertiesReader {
public:
    lumo2d::ui::Widget* widgetFromJsonDictionary(const rapidjson::Value& dic) override;
    void setPropsForAllWidgetFromJsonDictionary(WidgetReaderProtocol* reader, lumo2d::ui::Widget* widget,
                                                const rapidjson::Value& options) override;
    void setPropsForAllCustomWidgetFromJsonDictionary(const std::string& classType, lumo2d::ui::Widget* widget,
                                                      const rapidjson::Value& customOptions) override;
    lumo2d::ui::Widget* createWidgetFromBinary(const UibLoader* loader, const UibNode* root,
                                               const char* fileName) override;
    lumo2d::ui::Widget* widgetFromBinary(const UibLoader* loader, const UibNode* node) override;
    void setPropsForAllWidgetFromBinary(WidgetReaderProtocol* reader, lumo2d::ui::Widget* widget,
                                        const UibLoader* loader, const UibNode* options) override;

private:
    static void attachChild(lumo2d::ui::Widget* parent, lumo2d::ui::Widget* child);
    // Applies the options by the class's reader, or by the fallback reader and then the custom
    // parser; options and custom text are read by the caller's form.
    template <typename ApplyOptions>
    void readWidget(const std::string& classname, lumo2d::ui::Widget* widget, ApplyOptions applyOptions,
                    const char* customProperty);
};

}  // namespace lumostudio
