/*
 * Builds the message a screen shows for a file it cannot display: text() puts the file's name into
 * a localised sentence, and label() lays that sentence out in the caller's bounds.
 */
#include "app/shell/UnreadableFileNote.h"

#include "platform/foundation/Localized.h"

namespace UnreadableFileNote {

namespace {

constexpr double kMargin = 24;
constexpr double kHeight = 96;

}  // namespace

std::string text(const std::string& fileName) {
    std::string sentence = plat::localized("\"%@\" cannot be shown: the file is damaged or is not what its name says.");
    // A translation without the placeholder is returned as it is, without the name.
    if (const auto at = sentence.find("%@"); at != std::string::npos) {
        sentence.replace(at, 2, fileName);
    }
    return sentence;
}

std::shared_ptr<plat::ui::Label> label(const plat::Rect& bounds, const std::string& fileName) {
    // Centres the band vertically: bounds 600 high give y = (600 - 96) / 2 = 252.
    auto note =
        plat::ui::Label::create({kMargin, (bounds.height() - kHeight) / 2, bounds.width() - 2 * kMargin, kHeight});
    note->setText(text(fileName));
    note->setNumberOfLines(0);
    note->setTextAlignment(plat::TextAlignment::Center);
    note->setFont(plat::Font::systemFontOfSize(18));
    note->setTextColor(plat::Color{0.15, 0.15, 0.15, 1});
    note->setAutoresizingMask(plat::ui::AutoresizingFlexibleWidth | plat::ui::AutoresizingFlexibleTopMargin |
                              plat::ui::AutoresizingFlexibleBottomMargin);
    return note;
}

}  // namespace UnreadableFileNote
