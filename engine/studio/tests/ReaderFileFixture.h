#pragma once
// Loads a UI file fixture of tests/data/studio/ui/ui in one of its three forms and finds its
// widgets by name, of the class a test expects; colours and rectangles compare as lists.

#include "engine/base/Color.h"
#include "engine/base/Rect.h"
#include "engine/studio/GUIReader.h"
#include "engine/studio/tests/UiFileFixture.h"
#include "engine/ui/Widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumostudio::testing {

enum class UiFileForm { Json, Stored, Compressed };

class ReaderFileFixture : public UiFileFixture {
protected:
    static constexpr UiFileForm kForms[] = {UiFileForm::Json, UiFileForm::Stored, UiFileForm::Compressed};

    // The tree of ui/<name>, or null.
    lumo2d::ui::Widget* load(const std::string& name, UiFileForm form = UiFileForm::Json) {
        GUIReader* reader = GUIReader::getInstance();
        switch (form) {
            case UiFileForm::Json:
                return reader->widgetFromJsonFile(("ui/" + name + ".json").c_str());
            case UiFileForm::Stored:
                return reader->widgetFromBinaryFile(("ui/" + name + ".uib").c_str());
            case UiFileForm::Compressed:
                return reader->widgetFromBinaryFile(("ui/" + name + ".z.uib").c_str());
        }
        return nullptr;
    }

    static std::vector<int> rgb(const lumo2d::Color3B& c) { return {c.r, c.g, c.b}; }
    static std::vector<float> rect(const lumo2d::Rect& r) {
        return {r.origin.x, r.origin.y, r.size.width, r.size.height};
    }

    template <typename W>
    static W* child(lumo2d::ui::Widget* root, const std::string& name) {
        W* widget = root != nullptr ? dynamic_cast<W*>(root->getChildByName(name)) : nullptr;
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
};

}  // namespace lumostudio::testing
