/*
 * Builds an action sheet with two entries and turns each tap into a delegate call. The types and
 * mode given at creation are only stored, and reach a document picker when the provider's entry is
 * chosen. The menu does not present that picker; if the delegate is gone, the picker is simply
 * dropped.
 */
#include "platform/documents/DocumentMenuViewController.h"

#include "platform/foundation/Localized.h"
#include "platform/ui/Create.h"

namespace plat::documents {

std::shared_ptr<DocumentMenuViewController> DocumentMenuViewController::create(std::vector<std::string> documentTypes,
                                                                               DocumentPickerMode mode) {
    return ui::create<DocumentMenuViewController>(std::move(documentTypes), mode);
}

DocumentMenuViewController::DocumentMenuViewController(std::vector<std::string> documentTypes, DocumentPickerMode mode)
    : AlertController("", ui::AlertControllerStyle::ActionSheet),
      m_documentTypes(std::move(documentTypes)),
      m_mode(mode) {}

void DocumentMenuViewController::init() {
    AlertController::init();
    // This is done in init() and not in the constructor because weak_from_this() is empty until a
    // shared_ptr owns the object. The handlers hold the menu weakly, so they neither keep it alive
    // nor touch it once it is gone.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<DocumentMenuViewController>(weak.lock()); };
    addAction(ui::AlertAction::create(providerTitle(), ui::AlertActionStyle::Default, [self](ui::AlertAction&) {
        auto menu = self();
        if (!menu) {
            return;
        }
        auto picker = DocumentPickerViewController::create(menu->m_documentTypes, menu->m_mode);
        if (auto delegate = menu->m_delegate.lock()) {
            delegate->documentMenuDidPickDocumentPicker(*menu, picker);
        }
    }));
    addAction(ui::AlertAction::create(localized("Cancel"), ui::AlertActionStyle::Cancel, [self](ui::AlertAction&) {
        auto menu = self();
        if (auto delegate = menu ? menu->m_delegate.lock() : nullptr) {
            delegate->documentMenuWasCancelled(*menu);
        }
    }));
}

std::string DocumentMenuViewController::providerTitle() const {
    // A folder path ending in a slash has an empty filename: "/srv/Papers" gives "Papers",
    // "/srv/Papers/" falls back to the localized word.
    auto name = DocumentProvider().folder().filename().string();
    return name.empty() ? localized("Documents") : name;
}

}  // namespace plat::documents
