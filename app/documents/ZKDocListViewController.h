#pragma once
// A table of documents by kind: one section each for PDF, Word, Excel, PowerPoint, Pages, Numbers
// and Keynote, a row per document with the kind's icon and the file name. An eighth list, for
// images, and its row style exist for subclasses but are not shown. Subclasses fill the lists and
// say what a tap on a row does. The table is white, its rows start below the navigation bar.

#include "app/shell/ZKBaseTableViewControllerInTabbarController.h"
#include "platform/foundation/URL.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class ZKDocListViewController : public ZKBaseTableViewControllerInTabbarController {
public:
    using DocumentList = std::vector<plat::URL>;

    inline static const std::string kCellIdentifier = "Cell";
    static constexpr long kDocumentSections = 7;
    static constexpr long kImageSection = 7;
    // The title of a section past the image list.
    inline static const std::string kUnsupportedTitle = "Unsupported";

    struct SectionLook {
        const char* title;  // looked up
        const char* icon;   // image name
    };
    static const std::array<SectionLook, 8>& sectionLooks();
    // A reused or new "Cell" row of the document lists: subtitle style, blue selection, its picture
    // fitted to the row.
    static std::shared_ptr<plat::ui::TableViewCell> dequeueDocumentCell(plat::ui::TableView& tableView);

    void viewDidLoad() override;

    long numberOfSectionsInTableView(plat::ui::TableView&) override { return kDocumentSections; }
    long tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, long section) override;
    std::string tableViewTitleForHeaderInSection(plat::ui::TableView& tableView, long section) override;
    std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                            const plat::ui::IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override {}

    DocumentList& pdfArray() { return m_lists[0]; }
    DocumentList& wordArray() { return m_lists[1]; }
    DocumentList& excelArray() { return m_lists[2]; }
    DocumentList& pptArray() { return m_lists[3]; }
    DocumentList& pagesArray() { return m_lists[4]; }
    DocumentList& numbersArray() { return m_lists[5]; }
    DocumentList& keynotesArray() { return m_lists[6]; }
    DocumentList& imageArray() { return m_lists[7]; }

protected:
    // The list of a section; null past the image list.
    DocumentList* listForSection(long section);

    bool loaded() const { return m_loaded; }
    void setLoaded(bool loaded) { m_loaded = loaded; }

private:
    std::array<DocumentList, 8> m_lists;
    bool m_loaded = false;
};
