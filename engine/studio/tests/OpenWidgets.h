/*
 * Lets tests read the protected fields that a reader filled in a widget. Each class derives from
 * one widget class and adds accessors but no state, and openCopy makes such an object and copies
 * the model's properties into it. The accessors then report the copy, so a test has to take it
 * after the reader has finished; later changes to the model's own fields do not reach it.
 */
#pragma once
// Copies of the image and bar widgets and the text field that open their stored values to the tests: copyFrom takes
// every property of a widget that a reader filled, through the widget's own copy.

#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/TextField.h"

#include <string>
#include <vector>

namespace lumostudio::testing {

// A loaded widget is of the plain class and cannot be cast to the derived one, hence the copy. The
// autorelease pool owns the result, so references from the accessors must not be kept beyond it.
template <typename Open>
Open* openCopy(lumo2d::ui::Widget* model) {
    auto* open = new Open();
    open->init();
    open->autorelease();
    open->copyProperties(model);
    return open;
}

class OpenButton : public lumo2d::ui::Button {
public:
    // Both lists run normal, pressed, disabled, so index 0 is the normal state.
    std::vector<lumo2d::Rect> capInsets() const { return {m_capInsetsNormal, m_capInsetsPressed, m_capInsetsDisabled}; }
    std::vector<std::string> fileNames() const { return {m_normalFileName, m_clickedFileName, m_disabledFileName}; }
    std::string titleText() const { return m_titleRenderer->getString(); }
    lumo2d::Color3B titleColor() const { return m_titleRenderer->getColor(); }
    const std::string& fontName() const { return m_fontName; }
    int fontSize() const { return m_fontSize; }
};

class OpenCheckBox : public lumo2d::ui::CheckBox {
public:
    std::vector<std::string> fileNames() const {
        return {m_backGroundBox.fileName, m_backGroundSelectedBox.fileName, m_frontCross.fileName,
                m_backGroundBoxDisabled.fileName, m_frontCrossDisabled.fileName};
    }
    // The order matches fileNames, so the same index in both lists means the same part.
    std::vector<lumo2d::Sprite*> renderers() const {
        return {m_backGroundBox.renderer, m_backGroundSelectedBox.renderer, m_frontCross.renderer,
                m_backGroundBoxDisabled.renderer, m_frontCrossDisabled.renderer};
    }
};

class OpenImageView : public lumo2d::ui::ImageView {
public:
    const lumo2d::Rect& capInsets() const { return m_capInsets; }
    const std::string& fileName() const { return m_textureFile; }
};

class OpenLoadingBar : public lumo2d::ui::LoadingBar {
public:
    const lumo2d::Rect& capInsets() const { return m_capInsets; }
};

class OpenTextField : public lumo2d::ui::TextField {
public:
    const std::string& fontName() const { return m_fontName; }
    int fontSize() const { return m_fontSize; }
    const std::string& passwordStyleText() const { return m_passwordStyleText; }
};

}  // namespace lumostudio::testing
