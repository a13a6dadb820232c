#pragma once
// The "Cloud Storage" screen: its button opens the document menu for images and old-style Word,
// Excel and PowerPoint files; the provider's picker imports the chosen file and the screen pushes
// the document viewer on the copy, from a block on the main queue. On a pad the menu and the
// picker point at the button. The screen has no sketch item.

#include "app/shell/ZKBaseViewControllerInTabbarController.h"
#include "platform/documents/DocumentMenuViewController.h"
#include "platform/documents/DocumentPickerViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextView.h"

#include <memory>
#include <string>
#include <vector>

class ZKCloudStroageListViewController : public ZKBaseViewControllerInTabbarController,
                                         public plat::documents::DocumentMenuDelegate,
                                         public plat::documents::DocumentPickerDelegate {
public:
    inline static const std::string kStoryboardIdentifier = "cloudStorageViewController";

    // Registers the storyboard "cloudStorageViewController" once; it lays out the button and the
    // text view and fills the outlets.
    static void registerStoryboard();

    void loadView() override;
    void viewDidLoad() override;
    Items rightItems() override { return {}; }
    bool conformsToViewControllerBaseCapability() const override { return true; }

    std::shared_ptr<plat::ui::Button> pickDocumentButton() const { return m_pickDocumentButton.lock(); }
    void setPickDocumentButton(std::weak_ptr<plat::ui::Button> button) { m_pickDocumentButton = std::move(button); }
    std::shared_ptr<plat::ui::TextView> textView() const { return m_textView.lock(); }
    void setTextView(std::weak_ptr<plat::ui::TextView> textView) { m_textView = std::move(textView); }
    // The document types offered, made anew on each call.
    std::vector<std::string> UTIs() const;

    void pickDocument();
    void documentMenuDidPickDocumentPicker(
        plat::documents::DocumentMenuViewController& documentMenu,
        std::shared_ptr<plat::documents::DocumentPickerViewController> documentPicker) override;
    void documentPickerDidPickDocumentAtURL(plat::documents::DocumentPickerViewController& controller,
                                            const plat::URL& url) override;

private:
    std::shared_ptr<ZKCloudStroageListViewController> self();
    // Popovers (on a pad) point at the button in this screen's view.
    void anchorAtButton(plat::ui::ViewController& presented);

    std::weak_ptr<plat::ui::Button> m_pickDocumentButton;
    std::weak_ptr<plat::ui::TextView> m_textView;
};
