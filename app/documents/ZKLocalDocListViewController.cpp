/*
 * Fills the document lists from the Documents folder and opens the tapped row in the document
 * viewer. When the view loads, one walk of the folder sorts files by extension into the lists held
 * by the base class, and the table is then reloaded from them. A tap goes back from section and
 * row to the same lists, so their order must not change without another reload.
 */
#include "app/documents/ZKLocalDocListViewController.h"

#include "app/documents/ZKDocumentViewerOpening.h"
#include "app/shell/ZKLumoraEntryStoryboards.h"
#include "platform/foundation/DirectoryEnumerator.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Create.h"
#include "platform/ui/InterfaceOrientation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cctype>

void ZKLocalDocListViewController::registerStoryboard() {
    ZKLumoraEntryStoryboards::registerSingleScreen(kStoryboardIdentifier, [] {
        return std::static_pointer_cast<plat::ui::ViewController>(plat::ui::create<ZKLocalDocListViewController>());
    });
}

void ZKLocalDocListViewController::viewDidLoad() {
    ZKDocListViewController::viewDidLoad();
    navigationItem().setTitle(plat::localized("Streaming Doc"));
    // The walk appends and never clears, so running it again on filled lists would show every
    // document twice.
    if (loaded()) {
        return;
    }
    fillFromDocumentsFolder();
    tableView()->reloadData();
    setLoaded(true);
}

void ZKLocalDocListViewController::fillFromDocumentsFolder() {
    // Old and new extensions of a kind share one list. The keys must be lower case and without the
    // dot, as the extension is brought to that form before the comparison.
    const std::pair<const char*, DocumentList*> kinds[] = {
        {"doc", &wordArray()},     {"docx", &wordArray()}, {"xls", &excelArray()},   {"xlsx", &excelArray()},
        {"ppt", &pptArray()},      {"pptx", &pptArray()},  {"pages", &pagesArray()}, {"numbers", &numbersArray()},
        {"key", &keynotesArray()}, {"pdf", &pdfArray()}};
    // An entry that cannot be read is left out and the walk goes on.
    plat::DirectoryEnumerator walk(
        plat::paths::documents(),
        plat::DirectoryEnumerationSkipsHiddenFiles | plat::DirectoryEnumerationSkipsPackageDescendants,
        [](const std::filesystem::path&, std::error_code) { return true; });
    while (auto entry = walk.nextObject()) {
        // Only a definite true passes. A folder is skipped here even when its name ends in a
        // listed extension such as .pages.
        if (plat::isRegularFile(*entry) != true) {
            continue;
        }
        auto extension = entry->extension().string();
        if (extension.empty()) {
            continue;
        }
        // The extension comes with its dot: "Report.PDF" gives ".PDF", then "PDF", and "pdf" after
        // the next step.
        extension.erase(0, 1);
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        for (const auto& [kind, list] : kinds) {
            if (extension == kind) {
                list->push_back(plat::URL::fileURLWithPath(entry->string()));
                break;
            }
        }
    }
}

unsigned ZKLocalDocListViewController::supportedInterfaceOrientations() {
    return plat::ui::InterfaceOrientationMaskAll;
}

void ZKLocalDocListViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                                    const plat::ui::IndexPath& path) {
    // Done before the checks, so the highlight goes even when the row turns out to have no
    // document.
    tableView.deselectRowAtIndexPath(path, true);
    // Sections from kDocumentSections on are not looked up, and the row is checked against the
    // list before it serves as an index.
    const auto* list = path.section < kDocumentSections ? listForSection(path.section) : nullptr;
    if (!list || path.row < 0 || path.row >= static_cast<long>(list->size())) {
        return;
    }
    ZKDocumentViewerOpening::pushViewer(navigationController(), (*list)[static_cast<size_t>(path.row)]);
}
