#pragma once
// The menu of document providers, shown as an action sheet (a popover on a pad): one entry per
// provider, here the one folder provider, and Cancel. Choosing the provider closes the menu and
// hands its delegate a document picker for the menu's types and mode, for the delegate to present.

#include "platform/documents/DocumentPickerViewController.h"
#include "platform/ui/AlertController.h"

#include <memory>
#include <string>
#include <vector>

namespace plat::documents {

class DocumentMenuViewController;

class DocumentMenuDelegate {
public:
    virtual ~DocumentMenuDelegate() = default;
    virtual void documentMenuDidPickDocumentPicker(DocumentMenuViewController& documentMenu,
                                                   std::shared_ptr<DocumentPickerViewController> documentPicker) = 0;
    virtual void documentMenuWasCancelled(DocumentMenuViewController& /*documentMenu*/) {}
};

class DocumentMenuViewController : public ui::AlertController {
public:
    static std::shared_ptr<DocumentMenuViewController> create(std::vector<std::string> documentTypes,
                                                              DocumentPickerMode mode);
    DocumentMenuViewController(std::vector<std::string> documentTypes, DocumentPickerMode mode);
    void init() override;

    std::shared_ptr<DocumentMenuDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<DocumentMenuDelegate> delegate) { m_delegate = std::move(delegate); }
    // The title of the provider's entry.
    std::string providerTitle() const;

private:
    std::vector<std::string> m_documentTypes;
    DocumentPickerMode m_mode;
    std::weak_ptr<DocumentMenuDelegate> m_delegate;
};

}  // namespace plat::documents
