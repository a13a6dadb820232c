#pragma once
// What a widget-tree builder asks of a widget's reader: apply one node's options to a fresh widget,
// from a JSON object or from an options node of a binary file.

#include <rapidjson/document.h>

namespace lumo2d::ui {
class Widget;
}

namespace lumostudio {

class UibLoader;
class UibNode;

class WidgetReaderProtocol {
public:
    virtual ~WidgetReaderProtocol() = default;

    virtual void setPropsFromJson(lumo2d::ui::Widget* widget, const rapidjson::Value& options) = 0;
    virtual void setPropsFromBinary(lumo2d::ui::Widget* widget, const UibLoader* loader, const UibNode* options) = 0;
};

}  // namespace lumostudio
