// The local document list over a Documents folder made by each test: what the walk keeps, by kind,
// next to find(1) on the same tree; the sections' headers and rows; opening the viewer on a row;
// the list filled once per loaded screen; the list as the main screen presents it, drawn over the
// window host's black; a PDF that is none, said in the viewer and never sent.

#include "app/documents/ZKLocalDocListViewController.h"
#include "app/documents/tests/DocumentScreensFixture.h"
#include "app/shell/ZKRotatableViewController.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "tests/support/Subprocess.h"
#include "tests/support/app/ContrastCheck.h"
#include "tests/support/app/LoopbackDongle.h"
#include "tests/support/graphics/PdfFixture.h"
#include "tests/support/peers/FakeDongleHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Adds to the document screens fixture what these tests share: opening the list on the navigation
// stack, writing files, and reading the rows back. Rows are read by calling the list's own data
// source methods, so the result does not depend on which cells are on screen.
class LocalDocumentList : public DocumentScreensFixture {
protected:
    LocalDocumentList() { ZKLocalDocListViewController::registerStoryboard(); }

    std::shared_ptr<ZKLocalDocListViewController> openList() {
        return push<ZKLocalDocListViewController>(ZKLocalDocListViewController::kStoryboardIdentifier);
    }
    // Missing parent folders are created first, so "Deck.key/index.pdf" makes Deck.key a
    // directory. The content is plain text whatever the extension, which is enough where only the
    // name matters. The temporary stream closes at the end of its statement, so the file is
    // complete before a list is opened.
    static void write(const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "content of " << file.filename().string();
    }
    // The file names of each of the seven shown sections, as the table answers them.
    static std::array<std::vector<std::string>, 7> rows(ZKLocalDocListViewController& list) {
        std::array<std::vector<std::string>, 7> names;
        auto table = list.tableView();
        for (long section = 0; section < 7; ++section) {
            for (long row = 0; row < list.tableViewNumberOfRowsInSection(*table, section); ++row) {
                auto cell = list.tableViewCellForRowAtIndexPath(*table, plat::ui::IndexPath::forRow(row, section));
                names[static_cast<size_t>(section)].push_back(cell->textLabel()->text());
            }
        }
        return names;
    }
};

// Indexed by section number, in the order the table shows its sections.
const std::array<const char*, 7> kShownTitles = {
    "PDF",         "Microsoft Word", "Microsoft Excel", "Microsoft PowerPoint",
    "Apple Pages", "Apple Numbers",  "Apple Keynotes"};

// The seven kinds' files that find keeps when it prunes hidden entries and Keynote packages.
std::vector<std::string> findDocuments(const fs::path& tree) {
    // "And" binds tighter than -o, so -type d applies to *.key alone: a hidden file or folder, or
    // a folder named *.key, is pruned and not printed, while a plain file named *.key still is.
    // Links are not followed, so a symbolic link fails -type f.
    const auto found = support::runProcess({"find", tree.string(), "(", "-name", ".*", "-o", "-type", "d", "-name",
                                            "*.key", ")", "-prune", "-o", "-type", "f", "-print"});
    // An ASSERT cannot stand in a function that returns a value, so after a failed find the
    // function carries on with whatever was printed.
    EXPECT_EQ(found.exitCode, 0) << found.err;
    const std::vector<std::string> kinds = {"pdf", "doc",  "docx",  "xls",     "xlsx",
                                            "ppt", "pptx", "pages", "numbers", "key"};
    std::vector<std::string> documents;
    std::istringstream lines(found.out);
    for (std::string line; std::getline(lines, line);) {
        auto extension = fs::path(line).extension().string();
        // The cast through unsigned char matters: tolower is undefined for a negative char, which
        // a non-ASCII byte in a name can be.
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // The extension keeps its dot: "Report.DOCX" gives ".DOCX", then ".docx", and "docx" is
        // looked up. The empty check has to come first, as substr(1) throws on an empty string for
        // a name like "noext".
        if (!extension.empty() && std::find(kinds.begin(), kinds.end(), extension.substr(1)) != kinds.end()) {
            documents.push_back(line);
        }
    }
    // find prints in directory order, so both sides of the comparison are sorted.
    std::sort(documents.begin(), documents.end());
    return documents;
}

}  // namespace

TEST_F(LocalDocumentList, ListsTheDocumentsFindKeepsByKindAndFileName) {
    const auto documents = plat::paths::documents();
    // Each name tries one rule: an upper-case extension, a nested file, a hidden file, a file in a
    // hidden folder, a file inside a Keynote package, another kind, and no extension. Just the
    // first two are expected in the list.
    for (const char* file : {"Report.DOCX", "sub/deep/a.pdf", ".hidden.pdf", ".secret/b.pdf", "Deck.key/index.pdf",
                             "notes.txt", "noext"}) {
        write(documents / file);
    }
    // The link points at a file that is listed anyway, so following it would show up as a second
    // row in section 0.
    fs::create_symlink(documents / "sub/deep/a.pdf", documents / "link.pdf");

    auto list = openList();
    EXPECT_EQ(list->navigationItem().title(), "Streaming Doc");
    EXPECT_EQ(list->supportedInterfaceOrientations(), 30u);
    auto table = list->tableView();
    ASSERT_EQ(table->numberOfSections(), 7);
    const auto names = rows(*list);
    for (size_t section = 0; section < names.size(); ++section) {
        const auto expected = section == 0   ? std::vector<std::string>{"a.pdf"}
                              : section == 1 ? std::vector<std::string>{"Report.DOCX"}
                                             : std::vector<std::string>{};
        EXPECT_EQ(names[section], expected) << "section " << section;
    }
    std::vector<std::string> listed;
    // Two arrays suffice because the loop above has already found the other five sections empty.
    for (auto* kind : {&list->pdfArray(), &list->wordArray()}) {
        for (const auto& url : *kind) {
            listed.push_back(url.path());
        }
    }
    std::sort(listed.begin(), listed.end());
    // This compares full paths, where the rows show bare names: "a.pdf" in the table must be the
    // one under sub/deep.
    EXPECT_EQ(listed, findDocuments(documents));

    for (const long section : {0L, 1L}) {
        auto cell = list->tableViewCellForRowAtIndexPath(*table, plat::ui::IndexPath::forRow(0, section));
        EXPECT_EQ(cell->reuseIdentifier(), "Cell");
        EXPECT_EQ(cell->style(), plat::ui::TableViewCellStyle::Subtitle);
        EXPECT_EQ(cell->detailTextLabel()->text(), "");
        EXPECT_EQ(cell->selectionStyle(), plat::ui::TableViewCellSelectionStyle::Blue);
        EXPECT_EQ(cell->imageView()->image(), plat::ui::imageNamed(section == 0 ? "PDFIcon" : "MSWD"));
        // Without this check, the comparison above would also pass if both images were null.
        EXPECT_NE(cell->imageView()->image(), nullptr);
    }
}

TEST_F(LocalDocumentList, AnEmptyFolderGivesSevenEmptySectionsThatStillAnswerTheirTitles) {
    auto list = openList();
    auto table = list->tableView();
    ASSERT_EQ(list->numberOfSectionsInTableView(*table), 7);
    for (long section = 0; section < 7; ++section) {
        EXPECT_EQ(list->tableViewNumberOfRowsInSection(*table, section), 0);
        EXPECT_EQ(list->tableViewTitleForHeaderInSection(*table, section), kShownTitles[static_cast<size_t>(section)]);
    }
    // Sections 7 and 9 lie past the seven the table reports, yet the data source must still answer
    // for them: a title, no rows in 9, and a blank cell even for a row that 9 does not have.
    EXPECT_EQ(list->tableViewTitleForHeaderInSection(*table, 7), "Image");
    EXPECT_EQ(list->tableViewTitleForHeaderInSection(*table, 9), "Unsupported");
    EXPECT_EQ(list->tableViewNumberOfRowsInSection(*table, 9), 0);
    auto cell = list->tableViewCellForRowAtIndexPath(*table, plat::ui::IndexPath::forRow(0, 9));
    EXPECT_EQ(cell->textLabel()->text(), "");
    EXPECT_EQ(cell->imageView()->image(), nullptr);
}

// A tap opens the viewer on the file, with no back item; a file added meanwhile shows only on a
// list opened afterwards.
TEST_F(LocalDocumentList, ATapPushesTheViewerAndTheListFillsOncePerScreen) {
    const auto documents = plat::paths::documents();
    write(documents / "Report.DOCX");
    auto list = openList();

    driver.tapRow(list->tableView(), plat::ui::IndexPath::forRow(0, 1));
    // The animated push needs clock time to finish before the top controller is read.
    clock.advance(1);
    auto viewer = std::dynamic_pointer_cast<ZKDocumentViewController>(navigation->topViewController());
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->docURL());
    EXPECT_EQ(viewer->docURL()->path(), (documents / "Report.DOCX").string());
    EXPECT_TRUE(viewer->docURL()->isFileURL());
    EXPECT_FALSE(viewer->showLogoutButton());
    EXPECT_TRUE(list->tableView()->indexPathsForSelectedRows().empty());

    // Written while the viewer covers a list that is already loaded, so coming back shows whether
    // the list walks the folder again on reappearing. It must not: section 0 stays empty.
    write(documents / "Later.pdf");
    navigation->popViewControllerAnimated(true);
    clock.advance(1);
    EXPECT_EQ(navigation->topViewController(), list);
    EXPECT_EQ(rows(*list)[0], std::vector<std::string>{});

    // This pop removes the list itself, so the next openList starts from a new controller and a
    // new walk.
    navigation->popViewControllerAnimated(true);
    clock.advance(1);
    EXPECT_EQ(rows(*openList())[0], std::vector<std::string>{"Later.pdf"});
}

TEST_F(LocalDocumentList, PresentedAsTheMainScreenDoesItIsWhiteBelowTheBarAndItsRowsTakeTaps) {
    write(plat::paths::documents() / "pages.pdf");
    // Built from the storyboard instead of through openList, because here the list is the root of
    // its own wrapper and is not pushed on the fixture's navigation.
    auto list = std::dynamic_pointer_cast<ZKLocalDocListViewController>(
        plat::ui::Storyboard::storyboardWithName(ZKLocalDocListViewController::kStoryboardIdentifier)
            ->instantiateInitialViewController());
    ASSERT_TRUE(list);
    auto wrapper = plat::ui::create<ZKRotatableViewController>();
    wrapper->setViewControllers({list});
    wrapper->setModalPresentationStyle(plat::ui::ModalPresentationStyle::FullScreen);
    wrapper->setModalTransitionStyle(plat::ui::ModalTransitionStyle::CrossDissolve);
    navigation->presentViewController(wrapper, true);
    // Lets the cross dissolve end, otherwise the snapshot would catch half-faded pixels.
    clock.advance(1);

    // The host shows the window's picture over black: premultiplied, a pixel is what shows there.
    const auto picture = window->snapshot(1);
    // Averages red, green and blue and ignores alpha. Opaque white gives 255, while
    // half-transparent white, premultiplied to 0x80808080, gives 128 and fails the 250 limit, so a
    // see-through background is caught.
    const auto shown = [&](plat::Point at) {
        const uint32_t pixel = picture.pixel(static_cast<int>(at.x), static_cast<int>(at.y));
        return ((pixel >> 16 & 0xff) + (pixel >> 8 & 0xff) + (pixel & 0xff)) / 3;
    };
    EXPECT_GE(shown({512, 600}), 250u);

    auto table = list->tableView();
    // Converting to a null view gives window coordinates, the ones the picture is read in.
    const auto row = table->convertRectToView(table->rectForRowAtIndexPath(plat::ui::IndexPath::forRow(0, 0)), nullptr);
    // The section's titled header sits between the bar and the row.
    EXPECT_GE(row.y(), plat::ui::NavigationBar::kHeight + 10);
    EXPECT_GE(shown({900, row.midY()}), 250u);
    // An empty area returns 255, so a "less than" check on it fails instead of passing unnoticed.
    const auto darkestIn = [&](const plat::Rect& area) {
        unsigned darkest = 255;
        for (double y = area.y(); y < area.maxY(); ++y) {
            for (double x = area.x(); x < area.maxX(); ++x) {
                darkest = std::min(darkest, shown({x, y}));
            }
        }
        return darkest;
    };
    // The strip runs from one point under the bar down to the row's top, 60 wide; something dark
    // in it means the header's title is really drawn.
    EXPECT_LT(darkestIn({0, plat::ui::NavigationBar::kHeight + 1, 60, row.y() - plat::ui::NavigationBar::kHeight - 1}),
              120u);

    auto cell = table->cellForRowAtIndexPath(plat::ui::IndexPath::forRow(0, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), "pages.pdf");
    const auto name = cell->textLabel()->convertRectToView(cell->textLabel()->bounds(), nullptr);
    EXPECT_LT(darkestIn({name.x(), name.y(), 60, name.height()}), 100u);  // the name, dark on white

    // The PDF icon's red lies inside its row, none of it above or below.
    const auto redRows = [&](double from, double to) {
        int rows = 0;
        for (double y = from; y < to; ++y) {
            for (double x = row.x(); x < row.x() + row.height(); ++x) {
                const uint32_t pixel = picture.pixel(static_cast<int>(x), static_cast<int>(y));
                if ((pixel >> 16 & 0xff) > 150 && (pixel >> 8 & 0xff) < 90) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    };
    // Red must be found here first, or the two zero counts below would also hold for an icon that
    // was not drawn.
    EXPECT_GT(redRows(row.y(), row.maxY()), 0);
    EXPECT_EQ(redRows(row.y() - 10, row.y()), 0) << "the icon rises above its row";
    EXPECT_EQ(redRows(row.maxY(), row.maxY() + 10), 0) << "the icon hangs below its row";

    // Aimed at a point in the window and not at an index path, so the tap has to find the row
    // through the presented screen.
    driver.tap(window, plat::Point{200, row.midY()});
    clock.advance(1);
    // The viewer has to land on the wrapper's stack, not on the navigation controller underneath
    // that presents it.
    auto viewer = std::dynamic_pointer_cast<ZKDocumentViewController>(wrapper->topViewController());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->docURL()->lastPathComponent(), "pages.pdf");
}

// A PDF that is ten bytes of text, opened from the list: the viewer says in its body, readably,
// that it cannot be shown, titled with the bare file name, and the dongle on loopback gets no
// picture of it: the good PDF opened next is the first picture it gets.
TEST_F(LocalDocumentList, ABrokenPdfIsSaidInTheViewerAndNothingOfItReachesTheDongle) {
    support::FakeDongleHost host(support::FakeDongleHost::onLoopback());
    const auto dongle = support::selectLoopbackDongle(*registry, host);
    ASSERT_TRUE(dongle);
    ZKDocumentViewController::registerStoryboard();
    const auto documents = plat::paths::documents();
    // The stream below does not create folders, so the directory must exist first.
    fs::create_directories(documents);
    std::ofstream(documents / "broken.pdf") << "not a pdf\n";
    pdffixture::writePdf(documents / "good.pdf", {{400, 300, 0, 1, 0}});
    auto list = openList();
    constexpr uint32_t kPictureTag = 2;
    const auto pictures = [&] { return host.projector().framesWithTag(kPictureTag).size(); };

    const auto pdfs = rows(*list)[0];
    ASSERT_EQ(pdfs.size(), 2u);
    // The order of the two rows is not assumed: the broken file is found by name, and 1 - broken
    // is then the good one.
    const long broken = pdfs[0] == "broken.pdf" ? 0 : 1;
    // The second visit checks that reopening the same file gives the same message and again leaves
    // no progress indicator.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        driver.tapRow(list->tableView(), plat::ui::IndexPath::forRow(broken, 0));
        clock.advance(1);
        auto viewer = std::dynamic_pointer_cast<ZKDocumentViewController>(navigation->topViewController());
        ASSERT_NE(viewer, nullptr);
        ASSERT_EQ(viewer->docURL()->lastPathComponent(), "broken.pdf");
        EXPECT_EQ(viewer->title(), "broken.pdf");
        EXPECT_TRUE(support::showsReadableLabel(
            *window->rootViewController()->view(), window->lastRender(),
            "\"broken.pdf\" cannot be shown: the file is damaged or is not what its name says."));
        EXPECT_FALSE(viewer->nextPageBarButtonItem()->isEnabled());
        EXPECT_FALSE(plat::ui::ProgressHUD::HUDForView(viewer->view()));
        navigation->popViewControllerAnimated(true);
        clock.advance(1);
    }

    driver.tapRow(list->tableView(), plat::ui::IndexPath::forRow(1 - broken, 0));
    clock.advance(1);
    ASSERT_TRUE(host.projector().waitFor([&] { return pictures() > 0; }));
    // More clock time gives a surplus picture the chance to arrive before the count is checked;
    // one sent for the broken file would make it 2.
    clock.advance(1);
    EXPECT_EQ(pictures(), 1u);
    // Stops the display while the host, a local of this test, still exists.
    dongle->stopWifiDisplay();
}
