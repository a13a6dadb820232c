/*
 * Shows the provider's documents in a table inside a navigation controller and reports one outcome
 * to the delegate. A tap goes from the table to pickDocumentNamed(), which starts the import; its
 * completion leads to finish(), and Cancel leads there too. The flag m_picking is shared by both
 * ways and stays set from the first of them until the picker has been dismissed, so a second tap
 * or a late Cancel does nothing.
 */
#include "platform/documents/DocumentPickerViewController.h"

#include "platform/foundation/Localized.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Create.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace plat::documents {

namespace {

// The picker's one screen: a table of the offered documents; a tap on a row picks it.
class DocumentListController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // The picker owns this list through its view controllers, so the list points back weakly; a
    // strong pointer would make a cycle and neither would be freed.
    explicit DocumentListController(std::weak_ptr<DocumentPickerViewController> picker) : m_picker(std::move(picker)) {
        // The list lies below the bar: its first row shows whole.
        setEdgesForExtendedLayout(ui::RectEdgeNone);
    }

    void loadView() override {
        m_table = ui::TableView::create();
        m_table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        auto self = std::static_pointer_cast<DocumentListController>(shared_from_this());
        m_table->setDataSource(self);
        m_table->setDelegate(self);
        setView(m_table);
    }
    // Takes a new snapshot of the names each time the screen is about to appear. Row count, cell
    // texts and taps all use this one snapshot, so they agree even if the folder changes
    // meanwhile.
    void viewWillAppear(bool animated) override {
        ViewController::viewWillAppear(animated);
        auto picker = m_picker.lock();
        m_names = picker ? picker->offeredDocuments() : std::vector<std::string>{};
        m_table->reloadData();
    }

    long tableViewNumberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(m_names.size()); }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ui::IndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("document");
        if (!cell) {
            cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "document");
        }
        cell->textLabel()->setText(m_names.at(static_cast<size_t>(path.row)));
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override {
        auto picker = m_picker.lock();
        // The row is checked against the snapshot, and the name, not the index, is passed on: the
        // picker lists the folder afresh, where the same index could mean another file.
        if (picker && path.row >= 0 && path.row < static_cast<long>(m_names.size())) {
            picker->pickDocumentNamed(m_names[static_cast<size_t>(path.row)]);
        }
    }

private:
    std::weak_ptr<DocumentPickerViewController> m_picker;
    std::shared_ptr<ui::TableView> m_table;
    std::vector<std::string> m_names;
};

}  // namespace

std::shared_ptr<DocumentPickerViewController> DocumentPickerViewController::create(
    std::vector<std::string> documentTypes, DocumentPickerMode mode) {
    return ui::create<DocumentPickerViewController>(std::move(documentTypes), mode);
}

DocumentPickerViewController::DocumentPickerViewController(std::vector<std::string> documentTypes,
                                                           DocumentPickerMode mode)
    : m_documentTypes(std::move(documentTypes)), m_mode(mode) {}

void DocumentPickerViewController::init() {
    NavigationController::init();
    // The popover is used only if that style would leave the presenter showing; otherwise the
    // picker fills the screen.
    bool popover = keepsPresenterShowing(ui::ModalPresentationStyle::Popover);
    setModalPresentationStyle(popover ? ui::ModalPresentationStyle::Popover : ui::ModalPresentationStyle::FullScreen);
    setPreferredContentSize(Size{320, 480});
    // shared_from_this() needs an owning shared_ptr, so the list is built here and not in the
    // constructor.
    auto self = std::static_pointer_cast<DocumentPickerViewController>(shared_from_this());
    auto list = ui::create<DocumentListController>(std::weak_ptr<DocumentPickerViewController>(self));
    list->setTitle(localized("Documents"));
    std::weak_ptr<ui::ViewController> weak = self;
    // The button belongs to a list that the picker owns, so its handler holds the picker weakly
    // for the same reason as the list does.
    list->navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Cancel, [weak](ui::BarButtonItem&) {
            if (auto picker = std::static_pointer_cast<DocumentPickerViewController>(weak.lock())) {
                picker->cancel();
            }
        }));
    setViewControllers({list});
}

std::vector<std::string> DocumentPickerViewController::offeredDocuments() const {
    // pickDocumentNamed() checks against this result, so in the other modes it refuses every name
    // as well.
    if (m_mode != DocumentPickerMode::Import) {
        return {};
    }
    return m_provider.documents(m_documentTypes);
}

bool DocumentPickerViewController::pickDocumentNamed(const std::string& name) {
    // Listed again at the time of the pick: a file removed since the table was filled is refused
    // here.
    auto offered = offeredDocuments();
    if (m_picking || std::find(offered.begin(), offered.end(), name) == offered.end()) {
        return false;
    }
    m_picking = true;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // The provider delivers its result through the main queue, after this method has returned
    // true. The error is not passed on: a failed import arrives as an empty copy, which finish()
    // reports as a cancel.
    m_provider.importDocument(name, m_documentTypes, [weak](std::optional<URL> copy, std::optional<Error>) {
        if (auto picker = std::static_pointer_cast<DocumentPickerViewController>(weak.lock())) {
            picker->finish(copy);
        }
    });
    return true;
}

void DocumentPickerViewController::cancel() {
    // Cancel takes the same flag as a pick, so once an import has started it has no effect and the
    // delegate hears only the import's outcome.
    if (!m_picking) {
        m_picking = true;
        finish(std::nullopt);
    }
}

// Closes the picker, then tells the delegate: the URL of the copy, or a cancel when there is none.
void DocumentPickerViewController::finish(const std::optional<URL>& copy) {
    // The callback holds the picker strongly, because dismissal may drop the presenter's reference
    // and the delegate is still to be given *self.
    auto self = std::static_pointer_cast<DocumentPickerViewController>(shared_from_this());
    dismissViewControllerAnimated(true, [self, copy] {
        // Cleared only after the dismissal, so taps during the closing animation are ignored, and
        // before the delegate runs, so the picker can be used again from there.
        self->m_picking = false;
        auto delegate = self->m_delegate.lock();
        if (!delegate) {
            return;
        }
        if (copy) {
            delegate->documentPickerDidPickDocumentAtURL(*self, *copy);
        } else {
            delegate->documentPickerWasCancelled(*self);
        }
    });
}

}  // namespace plat::documents
