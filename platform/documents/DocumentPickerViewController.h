#pragma once
// Picks one document of the asked types from the document provider (DocumentProvider's folder):
// a navigation controller whose screen lists the provider's documents of those types. In import
// mode a pick copies the file into a fresh Inbox folder; the picker then closes and tells its
// delegate the copy's URL on the main queue. Cancel closes it and tells the delegate, which may
// ignore it. On a pad it is presented as a popover.

#include "platform/documents/DocumentProvider.h"
#include "platform/foundation/URL.h"
#include "platform/ui/NavigationController.h"

#include <memory>
#include <string>
#include <vector>

namespace plat::documents {

enum class DocumentPickerMode { Import = 0, Open = 1, ExportToService = 2, MoveToService = 3 };

class DocumentPickerViewController;

class DocumentPickerDelegate {
public:
    virtual ~DocumentPickerDelegate() = default;
    virtual void documentPickerDidPickDocumentAtURL(DocumentPickerViewController& controller, const URL& url) = 0;
    virtual void documentPickerWasCancelled(DocumentPickerViewController& /*controller*/) {}
};

class DocumentPickerViewController : public ui::NavigationController {
public:
    // Only import mode is offered: other modes give a picker that lists nothing.
    static std::shared_ptr<DocumentPickerViewController> create(std::vector<std::string> documentTypes,
                                                                DocumentPickerMode mode);
    DocumentPickerViewController(std::vector<std::string> documentTypes, DocumentPickerMode mode);
    void init() override;

    DocumentPickerMode documentPickerMode() const { return m_mode; }
    const std::vector<std::string>& documentTypes() const { return m_documentTypes; }
    std::shared_ptr<DocumentPickerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<DocumentPickerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The names listed, in the list's order.
    std::vector<std::string> offeredDocuments() const;
    // What a tap on the document's row does; false when it is not offered or a pick is under way.
    bool pickDocumentNamed(const std::string& name);
    // What the Cancel button does.
    void cancel();

private:
    void finish(const std::optional<URL>& copy);

    std::vector<std::string> m_documentTypes;
    DocumentPickerMode m_mode;
    DocumentProvider m_provider;
    std::weak_ptr<DocumentPickerDelegate> m_delegate;
    bool m_picking = false;
};

}  // namespace plat::documents
