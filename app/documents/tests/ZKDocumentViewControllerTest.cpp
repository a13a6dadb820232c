// The document viewer with the scripted web: the kind by extension, PDF paging by swipes and
// buttons with its title, buttons, progress displays and casts, a pad's page against its golden and
// through the dongle on loopback, casts after a turn, the web kind's casts after loading, drags,
// flings and zooms, and its error, and presentations cut by a scripted cutter.

#include "app/documents/tests/DocumentViewerFixture.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/Create.h"
#include "platform/ui/Driver.h"
#include "platform/ui/InterfaceOrientation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Storyboard.h"
#include "platform/web/FakeWeb.h"
#include "tests/support/Subprocess.h"
#include "tests/support/app/LoopbackDongle.h"
#include "tests/support/app/ScriptedTransmitter.h"
#include "tests/support/graphics/Golden.h"
#include "tests/support/graphics/PdfFixture.h"
#include "tests/support/peers/FakeDongleHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Opens documents in the fixture's navigation controller, lets time pass by advancing the clock,
// and judges the viewer by its titles, buttons, progress labels and the pictures that reach the
// transmitter. WebDocument adds a scripted page that takes two seconds to load;
// PresentationDocument replaces the slide cutter with one that delivers slides when the test says
// so. The number of casts keeps growing through a test, so a step is judged against the count
// before it. Where a cast is posted to the main queue, the clock must advance, even by 0, before
// it can be counted.
class DocumentViewer : public DocumentViewerFixture {};

TEST_F(DocumentViewer, KindByExtensionIgnoresCaseAndAnAddressThatIsNoFileShowsItsNameOnly) {
    struct Case {
        const char* url;
        bool ppt;
        bool pdf;
    };
    // The kind comes from the address alone: these screens are never pushed, so nothing has to
    // exist behind the address.
    for (const Case& c :
         {Case{"file:///tmp/Slides.PPTX", true, false}, Case{"file:///tmp/old.ppt", true, false},
          Case{"http://127.0.0.1:1/Report.Pdf", false, true}, Case{"http://127.0.0.1:1/notes.docx", false, false}}) {
        SCOPED_TRACE(c.url);
        auto screen = plat::ui::create<ZKDocumentViewController>();
        screen->setDocURL(plat::URL::parse(c.url));
        EXPECT_EQ(screen->isCurrentDocPPT(), c.ppt);
        EXPECT_EQ(screen->isCurrentDocPDF(), c.pdf);
    }
    // Opened for real, an http address gets the bare file name as title, without a page count, and
    // no PDF view even for "Report.Pdf".
    for (const char* url : {"http://127.0.0.1:1/Report.Pdf", "http://127.0.0.1:1/notes.docx"}) {
        auto screen = open(url);
        clock.advance(2);
        EXPECT_EQ(screen->title(), plat::URL::parse(url)->lastPathComponent());
        EXPECT_FALSE(screen->PDFView());
        navigation->popViewControllerAnimated(false);
        clock.advance(1);
    }
    // Loads of about:blank are left out of the count, so they can't fail the check, while a load
    // of either address would.
    EXPECT_EQ(std::count_if(web->loads().begin(), web->loads().end(),
                            [](const std::string& load) { return load != "about:blank"; }),
              0);
    EXPECT_EQ(casts(), 0u);
}

TEST_F(DocumentViewer, PdfPagesBySwipesAndButtons) {
    // Each page is one flat colour, red, green and blue in order, so the centre of a cast tells
    // which page went out.
    auto screen = openPdf("deck.pdf", {{400, 300, 1, 0, 0}, {400, 300, 0, 1, 0}, {400, 300, 0, 0, 1}});
    EXPECT_EQ(screen->title(), "deck.pdf(1/3)");
    EXPECT_FALSE(screen->webview()) << "a PDF starts no browser";
    ASSERT_EQ(casts(), 1u);
    EXPECT_TRUE(castCentreIs({255, 0, 0}));
    EXPECT_TRUE(screen->nextPageBarButtonItem()->isEnabled());
    EXPECT_FALSE(screen->previousPageBarButtonItem()->isEnabled());
    EXPECT_EQ(screen->navigationItem().rightBarButtonItems(),
              (plat::ui::NavigationItem::Items{screen->enableMarkerButtonItem(), screen->nextPageBarButtonItem(),
                                               screen->previousPageBarButtonItem()}));

    // The page display shows during the spin; the buttons stay off until the page is in.
    std::vector<std::string> during;
    bool buttonsOffDuring = false;
    // Samples the labels and buttons 0.3 s from now, while the page display should be up. It is
    // called before the gesture, and the one-second advance after the gesture runs the sample and
    // then reaches the settled state.
    auto watchSpin = [&] {
        plat::DispatchQueue::main().after(0.3, [&] {
            during = hudLabels(screen->view());
            buttonsOffDuring =
                !screen->nextPageBarButtonItem()->isEnabled() && !screen->previousPageBarButtonItem()->isEnabled();
        });
    };
    watchSpin();
    driver.swipe(screen->PDFView(), plat::ui::SwipeDirectionUp);
    clock.advance(1);
    EXPECT_EQ(during, std::vector<std::string>{"Next Page"});
    EXPECT_TRUE(buttonsOffDuring);
    EXPECT_EQ(screen->title(), "deck.pdf(2/3)");
    ASSERT_EQ(casts(), 2u);
    EXPECT_TRUE(castCentreIs({0, 255, 0}));
    EXPECT_TRUE(hudLabels(screen->view()).empty());

    watchSpin();
    driver.swipe(screen->PDFView(), plat::ui::SwipeDirectionDown);
    clock.advance(1);
    EXPECT_EQ(during, std::vector<std::string>{"Previous Page"});
    EXPECT_EQ(screen->currentPage(), 1);
    // A sideways swipe doesn't page: from page 1, a left swipe taken as "next" would end on page
    // 2.
    driver.swipe(screen->PDFView(), plat::ui::SwipeDirectionLeft);
    clock.advance(1);
    EXPECT_EQ(screen->currentPage(), 1);

    // Two taps with no clock step between them both count, taking page 1 to page 3.
    screen->nextPageBarButtonItem()->tap();
    screen->nextPageBarButtonItem()->tap();
    clock.advance(1);
    EXPECT_TRUE(castCentreIs({0, 0, 255}));
    // On the last page nextPage does nothing, even when called directly and not through its
    // disabled button: no cast, no page display, same title.
    const size_t before = casts();
    during.clear();
    watchSpin();
    screen->nextPage();
    clock.advance(1);
    EXPECT_EQ(casts(), before);
    EXPECT_TRUE(during.empty());
    EXPECT_EQ(screen->title(), "deck.pdf(3/3)");
    EXPECT_FALSE(screen->nextPageBarButtonItem()->isEnabled());
    EXPECT_TRUE(screen->previousPageBarButtonItem()->isEnabled());
}

// A page's top rows show just below the navigation bar.
TEST_F(DocumentViewer, APdfPagesTopShowsBelowTheNavigationBar) {
    // PDF coordinates start at the bottom, so a strip from 585 to 600 is the page's top 15 points.
    // Fitted to the pad by width or by height it becomes 18 to 19 rows: 3 rows below the bar is
    // inside it, 40 rows below is past it on white. The colour 0 0.6 0.2 is 0, 153, 51 in bytes.
    openPdf("band.pdf", {{800, 600, 1, 1, 1, "0 0.6 0.2 rg 0 585 800 15 re f"}});
    clock.advance(1);
    const plat::Image shown = window->snapshot(1);
    const int below = int(navigation->navigationBar()->frame().maxY());
    for (const auto& [y, colour] : {std::pair{below + 3, std::array<int, 3>{0, 153, 51}},
                                    std::pair{below + 40, std::array<int, 3>{255, 255, 255}}}) {
        const auto rgb = documentViewerRgb(shown.pixel(512, y));
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(rgb[i], colour[i], 3) << "row " << y;
        }
    }
}

// Page 2 of a deck shaped like the pad's space between its bars fills that 1024 x 724 picture as
// pdftoppm draws it at that width.
TEST_F(DocumentViewer, SecondPageOnAPadMatchesItsGoldenAndPdftoppm) {
    // At 1024 x 724 points the page maps one point to one pixel. It holds a filled rectangle, a
    // circle of radius 100 about (500, 400) made of four curves with handles 55 long (about 0.55
    // of the radius), a thick slanted line and a triangle, so fills, curves and strokes are
    // compared together.
    const pdffixture::Page figures{1024,
                                   724,
                                   1,
                                   1,
                                   1,
                                   "0.2 0.4 0.8 rg 60 80 300 220 re f\n"
                                   "1 0.6 0 rg 600 400 m 600 455 555 500 500 500 c 445 500 400 455 400 400 c "
                                   "400 345 445 300 500 300 c 555 300 600 345 600 400 c f\n"
                                   "0 0 0 RG 7 w 40 560 m 760 40 l S\n"
                                   "0 0.6 0.2 rg 430 60 m 740 60 l 585 250 l h f"};
    const auto file = home.path() / "figures.pdf";
    // The flat red and blue neighbours make a picture of the wrong page fail the comparison
    // outright.
    pdffixture::writePdf(file, {{1024, 724, 1, 0, 0}, figures, {1024, 724, 0, 0, 1}});
    auto screen = open("file://" + file.string());
    // Called directly, nextPage has the new page in cacheImage by the time it returns, so no clock
    // step is needed before reading it.
    screen->nextPage();
    ASSERT_EQ(screen->currentPage(), 2);
    ASSERT_TRUE(screen->cacheImage());
    const plat::Image& page = *screen->cacheImage();
    ASSERT_EQ(page.width(), 1024);
    ASSERT_EQ(page.height(), 724);
    EXPECT_TRUE(support::matchesGolden(page, "document-viewer-pdf-page2"));
    // A height of -1 lets pdftoppm work it out from the page's proportions, which gives 724 at a
    // width of 1024.
    const auto drawn =
        pdffixture::pdftoppmPage(file, 2, {"-scale-to-x", "1024", "-scale-to-y", "-1"}, home.path() / "pdftoppm-page2");
    ASSERT_TRUE(drawn);
    EXPECT_EQ(pdffixture::differingPixels(page, *drawn, 1), 0);
}

// A page cast through the real dongle transmitter reaches a projector on loopback as a picture of
// the size of the pad's space between its bars.
TEST_F(DocumentViewer, APageReachesAProjectorOnLoopback) {
    support::FakeDongleHost host(support::FakeDongleHost::onLoopback());
    // The dongle has to be selected before the PDF opens: the picture awaited below is the first
    // page, cast on opening, and nothing later in the test would cast again.
    const auto dongle = support::selectLoopbackDongle(*registry, host);
    ASSERT_TRUE(dongle);
    openPdf("deck.pdf", {{400, 300, 0, 1, 0}, {400, 300, 0, 0, 1}});

    constexpr uint32_t kPictureTag = 2;
    ASSERT_TRUE(host.projector().waitFor([&] { return !host.projector().framesWithTag(kPictureTag).empty(); }));
    const auto file = home.path() / "received.jpg";
    ASSERT_TRUE(plat::files::writeFileAtomically(file, host.projector().framesWithTag(kPictureTag).back().payload));
    const auto ppm = support::runProcess({"djpeg", "-pnm", file.string()});
    ASSERT_EQ(ppm.exitCode, 0) << ppm.err;
    // The page's view lies between the navigation bar and the pad's bottom.
    const std::string header = "P6\n1024 724\n255\n";
    ASSERT_EQ(ppm.out.substr(0, header.size()), header);
    // After the 16-byte header come three bytes a pixel, row by row. Row 362 and column 512 are
    // the middle, so the centre starts at 16 + 3 * (362 * 1024 + 512) = 1113616.
    const size_t centre = header.size() + 3 * (362 * 1024 + 512);
    ASSERT_GE(ppm.out.size(), centre + 3);
    // JPEG is lossy, so pure green is accepted with a margin of 12 levels in each channel.
    EXPECT_LT(uint8_t(ppm.out[centre]), 12);
    EXPECT_GT(uint8_t(ppm.out[centre + 1]), 243);
    EXPECT_LT(uint8_t(ppm.out[centre + 2]), 12);
    // The scripted transmitter stays silent, which shows that the page went through the selected
    // dongle instead.
    EXPECT_EQ(casts(), 0u);
    dongle->stopWifiDisplay();
}

// A stroke's end casts the page with the drawing; a page change and turning the drawing off cast
// the bare page.
TEST_F(DocumentViewer, DrawingGoesOutWithStrokesButNotWithPageChanges) {
    auto screen = openPdf("drawn.pdf", {{400, 300, 0, 1, 0}, {400, 300, 0, 0, 1}});
    // The stroke runs from x 100 to 300 at y 200, so this is its middle. The picture's centre lies
    // off the stroke and shows whether the page itself is still right.
    const std::pair<int, int> onStroke{200, 200};
    screen->enableMarker();
    auto touches = driver.touchDown(screen->drawingView(), {{100, 200}});
    driver.moveTouches(touches, screen->drawingView(), {{300, 200}});
    driver.liftTouches(touches);
    // The cast after a stroke waits on the main queue; advancing by 0 runs it without letting time
    // pass.
    clock.advance(0);
    ASSERT_EQ(casts(), 2u);
    EXPECT_TRUE(castCentreIs({255, 0, 0}, onStroke));
    EXPECT_TRUE(castCentreIs({0, 255, 0}));

    // A page change casts before nextPage returns. The marker is still on here, yet the point
    // under the old stroke shows the new page's plain blue.
    screen->nextPage();
    ASSERT_EQ(casts(), 3u);
    EXPECT_TRUE(castCentreIs({0, 0, 255}, onStroke));

    screen->disableMarker();
    clock.advance(0);
    ASSERT_EQ(casts(), 4u);
    EXPECT_TRUE(castCentreIs({0, 0, 255}, onStroke));
}

// After a turn a PDF is pictured anew (here zoomed into its white corner since the last cast); a
// web page is not: its last picture goes out again although the page changed.
TEST_F(DocumentViewer, ATurnCastsOnceAPdfPicturedAnewAndAWebPageAsLastPictured) {
    const auto pdf = home.path() / "corner.pdf";
    // A red page with a white top-left corner: 140 of 400 points wide and 105 of 300 high, 35 %
    // each way.
    pdffixture::writePdf(pdf, {{400, 300, 1, 0, 0, "1 1 1 rg 0 195 140 105 re f"}});
    const auto page = home.path() / "page.docx";
    const auto pagePicture = [](uint8_t red, uint8_t green, uint8_t blue) {
        plat::Image picture(1024, 768);
        std::fill_n(picture.mutablePixels(), 1024 * 768, plat::premultipliedPixel(red, green, blue, 255));
        return picture;
    };
    const auto pageURL = "file://" + page.string();
    // The scripted web answers for this address, so page.docx needs no file on disk.
    web->addPage(pageURL, {.documentSize = {1024, 768}, .picture = pagePicture(0, 0, 255)});

    struct Case {
        std::string url;
        std::function<void(ZKDocumentViewController&)> changeSilently;
        std::array<int, 3> castAfterTurn;
    };
    for (const Case& c :
         {Case{"file://" + pdf.string(),
               [](ZKDocumentViewController& screen) {
                   // The corner covers about 250 rows of the pad's page view, more than the 192
                   // zoomed to here, so the view's centre turns from red to white. Unlike a pinch,
                   // this zoom from code casts nothing.
                   screen.PDFView()->zoomToRect({0, 0, 256, 192}, false);
               },
               {255, 255, 255}},
          Case{pageURL,
               [&](ZKDocumentViewController&) {
                   // Replaces the scripted picture under the same address without telling the
                   // viewer. A viewer that pictured the page again after the turn would cast
                   // yellow; the expected blue is the picture it already had.
                   web->addPage(pageURL, {.documentSize = {1024, 768}, .picture = pagePicture(255, 255, 0)});
               },
               {0, 0, 255}}}) {
        SCOPED_TRACE(c.url);
        auto screen = open(c.url);
        clock.advance(2);
        // Read anew for each case, because the casts of the case before, including one its turn
        // back may cause, are still in the count.
        const size_t before = casts();
        ASSERT_GE(before, 1u);
        c.changeSilently(*screen);
        clock.advance(1);
        // The change alone must cast nothing, or the cast counted after the turn could be its
        // doing.
        ASSERT_EQ(casts(), before);
        ASSERT_TRUE(driver.rotate(plat::ui::InterfaceOrientation::Portrait));
        clock.advance(1);
        EXPECT_EQ(casts(), before + 1);
        EXPECT_TRUE(castCentreIs(c.castAfterTurn));
        // Turned back so that the next case opens in landscape too and its own turn to portrait is
        // a real change.
        ASSERT_TRUE(driver.rotate(plat::ui::InterfaceOrientation::LandscapeRight));
        navigation->popViewControllerAnimated(false);
        clock.advance(1);
    }
}

TEST_F(DocumentViewer, OnePageAndUnreadablePdfsKeepBothButtonsOff) {
    struct Case {
        const char* name;
        std::vector<pdffixture::Page> pages;
        const char* title;
        size_t casts;
    };
    // empty.pdf has no pages at all: its title carries no count and nothing is cast.
    for (const Case& c :
         {Case{"one.pdf", {{400, 300, 1, 0, 0}}, "one.pdf(1/1)", 1}, Case{"empty.pdf", {}, "empty.pdf", 0}}) {
        SCOPED_TRACE(c.name);
        const auto before = casts();
        auto screen = openPdf(c.name, c.pages);
        EXPECT_EQ(screen->title(), c.title);
        EXPECT_EQ(casts() - before, c.casts);
        // The note stands in for the picture, so it must exist exactly in the case that casts
        // nothing.
        EXPECT_EQ(screen->unreadableNote() != nullptr, c.casts == 0);
        EXPECT_FALSE(screen->nextPageBarButtonItem()->isEnabled());
        EXPECT_FALSE(screen->previousPageBarButtonItem()->isEnabled());
        // With nowhere to go, both calls leave the page number at 1, even for the document without
        // pages.
        screen->nextPage();
        screen->previousPage();
        EXPECT_EQ(screen->currentPage(), 1);
        navigation->popViewControllerAnimated(false);
        clock.advance(1);
    }
}

class WebDocument : public DocumentViewer {
protected:
    // The page is registered before a test opens a screen, since the load is answered from what is
    // scripted by then. Its picture is 3000 high, far taller than the pad, which gives drags and
    // flings room to scroll. notes.docx itself is not written.
    WebDocument() {
        const auto file = home.path() / "notes.docx";
        url = "file://" + file.string();
        plat::Image picture(1024, 3000);
        std::fill_n(picture.mutablePixels(), 1024 * 3000, plat::premultipliedPixel(0, 0, 255, 255));
        web->addPage(url, {.title = "notes", .documentSize = {1024, 3000}, .loadDuration = 2, .picture = picture});
    }
    std::string url;
};

TEST_F(WebDocument, CastOneSecondAfterLoadingUnderTheLoadingDisplay) {
    auto screen = open(url);
    EXPECT_EQ(screen->title(), "notes.docx");
    EXPECT_EQ(hudLabels(navigation->view()), std::vector<std::string>{"Loading..."});
    // Steps of 0.01 s pin the end of loading to within 0.01 s. Advancing 0.98 s then lands at most
    // 0.99 s after it, before the cast is due, and 0.04 s more lands past 1.0 s. The tolerance of
    // 0.011 below allows for the same step.
    while (screen->webview()->isLoading()) {
        clock.advance(0.01);
    }
    const double loaded = plat::Clock::now();
    clock.advance(0.98);
    EXPECT_EQ(casts(), 0u);
    EXPECT_EQ(hudLabels(navigation->view()), std::vector<std::string>{"Loading..."});
    clock.advance(0.04);
    ASSERT_EQ(casts(), 1u);
    EXPECT_NEAR(transmitter->calls("sendImageWithData")[0].time - loaded, 1.0, 0.011);
    EXPECT_TRUE(castCentreIs({0, 0, 255}));
    clock.advance(0.1);
    EXPECT_TRUE(hudLabels(navigation->view()).empty());
    // A web document gets the marker button alone; the page buttons belong to paged kinds.
    EXPECT_EQ(screen->navigationItem().rightBarButtonItems(),
              plat::ui::NavigationItem::Items{screen->enableMarkerButtonItem()});
}

TEST_F(WebDocument, DragsCastOnceAtTheirEndOrWhenTheFlingStops) {
    auto screen = open(url);
    // Two seconds of loading and one of waiting fit into these four, so the first cast is already
    // counted before the page is touched.
    clock.advance(4);
    ASSERT_EQ(casts(), 1u);
    auto scroll = screen->webview()->scrollView();

    // Without a fling the cast is out as soon as the finger lifts, with no clock step, and the
    // five quiet seconds show that no second one follows.
    driver.drag(scroll, {500, 600}, {500, 300}, false);
    EXPECT_EQ(casts(), 2u);
    clock.advance(5);
    EXPECT_EQ(casts(), 2u);

    // With a fling the lift casts nothing, as the page is still moving; the one cast comes once it
    // has come to rest, within the ten seconds.
    driver.drag(scroll, {500, 600}, {500, 300}, true);
    EXPECT_EQ(casts(), 2u);
    clock.advance(10);
    EXPECT_EQ(casts(), 3u);
    EXPECT_TRUE(hudLabels(navigation->view()).empty());
}

TEST_F(WebDocument, AZoomCastsOnceAndAFlingCutShortByANewDragCastsNothing) {
    auto screen = open(url);
    clock.advance(4);
    ASSERT_EQ(casts(), 1u);
    auto scroll = screen->webview()->scrollView();

    // A pinch may report many zoom steps, but it must end in a single cast.
    driver.pinch(scroll, 2.0);
    clock.advance(1);
    EXPECT_EQ(casts(), 2u);
    EXPECT_TRUE(hudLabels(navigation->view()).empty());

    // A fling, then a finger that takes the page again before it rests: the fling's end (as a
    // scroll view may report it mid-drag) casts nothing, the new drag's end casts once.
    driver.drag(scroll, {500, 600}, {500, 300}, true);
    clock.advance(0.05);
    auto finger = driver.touchDown(window, {{500, 500}});
    // The finger moves up 60 points at the driver's own pace, so that the scroll view takes it as
    // a drag and not as a resting touch.
    for (const double y : {480, 460, 440}) {
        clock.advance(plat::ui::testing::Driver::kMoveInterval);
        driver.moveTouches(finger, window, {{500, y}});
    }
    // The check below depends on this: if the scroll view weren't dragging, the call would be an
    // ordinary end of a fling, which does cast.
    ASSERT_TRUE(scroll->isDragging());
    screen->scrollViewDidEndDecelerating(*scroll);
    // The finger stays down for ten seconds, so a cast wrongly put off until later would show up
    // here as well.
    clock.advance(10);
    EXPECT_EQ(casts(), 2u);
    driver.liftTouches(finger);
    clock.advance(10);
    EXPECT_EQ(casts(), 3u);
}

TEST_F(WebDocument, AFailedDocumentShowsOneErrorAndCastsNothing) {
    plat::Error failure;
    failure.domain = "LumoraDocuments";
    failure.code = 1;
    failure.localizedDescription = "The file could not be read.";
    // Replaces the page set up by the constructor, and must come before open, which starts the
    // load.
    web->addPage(url, {.failure = failure});
    open(url);
    clock.advance(3);
    ASSERT_EQ(driver.alerts().size(), 1u);
    EXPECT_EQ(driver.alerts()[0].title, "Error");
    EXPECT_EQ(driver.alerts()[0].message, failure.localizedDescription);
    EXPECT_TRUE(hudLabels(navigation->view()).empty());
    EXPECT_EQ(casts(), 0u);
}

// Stands in for the slide cutter: the test reports each slide, written as a flat colour with a
// white top-left corner (a quarter of each side).
class ScriptedCutter : public ZKPowerpointCutter {
public:
    // Remembers the file and the progress block and cuts nothing; slides come later through
    // report. The folder is named after the file without its extension, so deck.pptx goes to
    // "deck" under the given directory. The return value is whatever the test put in answer, and
    // false stands for a cut that could not start.
    bool cutFile(const std::string& file, const std::string& directory, bool subDirectory, float width,
                 const std::shared_ptr<plat::ui::View>&, ProgressBlock progress) override {
        cutFiles.push_back(file);
        folder = std::filesystem::path(directory) / std::filesystem::path(file).stem();
        (void)subDirectory;
        (void)width;
        m_progress = std::move(progress);
        return answer;
    }
    // Dropping both blocks is what silences the cutter: report and fail check them before calling.
    void stop() override {
        m_progress = nullptr;
        m_failure = nullptr;
    }
    void setFailureBlock(FailureBlock block) override { m_failure = std::move(block); }

    // Writes the slide first and tells the viewer afterwards, so the file is there when the block
    // runs. Slide 3 of 5 becomes "3.png" with page 3 and total 5. After stop the file is still
    // written, but no one is told. If writing fails, the assertion leaves the method before the
    // block is called.
    void report(uint32_t page, uint32_t total, std::array<uint8_t, 3> colour) {
        plat::Image slide(400, 300);
        std::fill_n(slide.mutablePixels(), 400 * 300, plat::premultipliedPixel(colour[0], colour[1], colour[2], 255));
        // The white corner is 100 x 75 pixels of the 400 x 300 slide, written row by row from its
        // start.
        for (int y = 0; y < 75; ++y) {
            std::fill_n(slide.mutablePixels() + y * 400, 100, plat::premultipliedPixel(255, 255, 255, 255));
        }
        std::filesystem::create_directories(folder);
        const auto name = std::to_string(page) + ".png";
        ASSERT_TRUE(plat::files::writeFileAtomically(folder / name, *plat::encodePNG(slide)));
        if (m_progress) {
            m_progress(folder.string(), name, page, total);
        }
    }

    // A slide that could not be written, as the cutter reports it.
    void fail(const std::string& message) {
        // Does nothing unless a failure block is set, so a failure after stop goes unheard.
        if (m_failure) {
            plat::Error error;
            error.domain = "LumoraSlides";
            error.code = 1;
            error.localizedDescription = message;
            m_failure(error);
        }
    }

    bool answer = true;
    std::vector<std::string> cutFiles;
    std::filesystem::path folder;

private:
    ProgressBlock m_progress;
    FailureBlock m_failure;
};

class PresentationDocument : public DocumentViewer {
protected:
    PresentationDocument() {
        // Each cutter the viewer asks for is kept in cutters, so a test can drive it. It copies
        // answer when it is made, so a test that wants a failing cut must set answer before
        // opening the document.
        ZKDocumentViewController::setCutterFactoryForTesting([this] {
            cutters.push_back(std::make_shared<ScriptedCutter>());
            cutters.back()->answer = answer;
            return cutters.back();
        });
    }
    // The factory is set on the class and holds a pointer to this fixture, so it has to be cleared
    // before the fixture goes.
    ~PresentationDocument() override { ZKDocumentViewController::setCutterFactoryForTesting(nullptr); }
    std::vector<std::string> viewHuds(const std::shared_ptr<ZKDocumentViewController>& screen) const {
        return hudLabels(screen->view());
    }
    // The near-white pixels of the last picture cast: the slides' corner.
    long whitePixelsCast() const {
        // Needs at least one cast, since it takes the last one. A picture that doesn't decode
        // counts as 0. The threshold of 230 accepts white blurred a little by compression but none
        // of the pure slide colours, which have a channel near 0.
        const auto image = plat::decodeImage(transmitter->calls("sendImageWithData").back().data);
        long white = 0;
        for (int y = 0; image && y < image->height(); ++y) {
            for (int x = 0; x < image->width(); ++x) {
                const auto [red, green, blue] = documentViewerRgb(image->pixel(x, y));
                white += red > 230 && green > 230 && blue > 230 ? 1 : 0;
            }
        }
        return white;
    }

    bool answer = true;
    std::vector<std::shared_ptr<ScriptedCutter>> cutters;
};

TEST_F(PresentationDocument, FirstSlideEndsProcessingAndLaterSlidesAreCastWhenTheyArrive) {
    auto screen = open("file://" + (home.path() / "Slides.PPTX").string());
    // The cut starts on a later main-queue turn; advancing by 0 runs that turn, and the cutter
    // exists after it.
    clock.advance(0);
    ASSERT_EQ(cutters.size(), 1u);
    EXPECT_EQ(viewHuds(screen), std::vector<std::string>{"Processing..."});
    EXPECT_FALSE(screen->nextPageBarButtonItem()->isEnabled());
    EXPECT_EQ(casts(), 0u);

    cutters[0]->report(1, 5, {255, 0, 0});
    EXPECT_TRUE(viewHuds(screen).empty());
    ASSERT_EQ(casts(), 1u);
    EXPECT_TRUE(castCentreIs({255, 0, 0}));
    EXPECT_EQ(screen->title(), "Slides.PPTX(1/5)");
    // Slide 2 arrives while slide 1 is on show, so it is kept for later and not cast.
    cutters[0]->report(2, 5, {0, 255, 0});
    EXPECT_EQ(casts(), 1u);

    // Slides 3 and 4 are not cut yet: the picture stays and nothing is cast.
    screen->nextPage();
    EXPECT_TRUE(castCentreIs({0, 255, 0}));
    ASSERT_EQ(casts(), 2u);
    // The page number runs ahead of the slides: it reaches 4 while the last cast is still slide 2.
    screen->nextPage();
    screen->nextPage();
    EXPECT_EQ(screen->currentPage(), 4);
    EXPECT_EQ(casts(), 2u);
    // Slide 3 was passed over on the way to 4, so its arrival casts nothing. Slide 4 is the
    // current page and goes out as soon as it is reported.
    cutters[0]->report(3, 5, {0, 0, 255});
    EXPECT_EQ(casts(), 2u);
    cutters[0]->report(4, 5, {255, 255, 0});
    ASSERT_EQ(casts(), 3u);
    EXPECT_TRUE(castCentreIs({255, 255, 0}));
    EXPECT_EQ(screen->powerpointImagesArray().size(), 4u);

    // Leaving stops the cutter: a later slide reaches no one.
    navigation->popViewControllerAnimated(false);
    clock.advance(1);
    cutters[0]->report(5, 5, {0, 0, 0});
    EXPECT_EQ(screen->powerpointImagesArray().size(), 4u);
}

// A cut that fails at once, or a slide the cutter could not write (reported twice): one "Error"
// with the reason, no progress display and no page buttons.
TEST_F(PresentationDocument, AFailedCutShowsOneErrorAndNoProgressDisplay) {
    struct Case {
        const char* file;
        bool cutAnswers;
        std::function<void(ScriptedCutter&)> afterCut;
        const char* message;
        size_t casts;
    };
    // In the first case the cut itself answers false and the viewer supplies the message. In the
    // second, slide 1 has already been cast when the failure comes, and the cutter's own message
    // is shown, once for two reports.
    for (const Case& c : {Case{"broken.ppt", false, [](ScriptedCutter&) {}, "The presentation could not be opened.", 0},
                          Case{"deck.pptx", true,
                               [](ScriptedCutter& cutter) {
                                   cutter.report(1, 3, {255, 0, 0});
                                   cutter.fail("Slide 2 could not be written.");
                                   cutter.fail("Slide 2 could not be written.");
                               },
                               "Slide 2 could not be written.", 1}}) {
        SCOPED_TRACE(c.file);
        // Has to be set before open, because the cutter takes it over when the viewer has it made.
        answer = c.cutAnswers;
        auto screen = open("file://" + (home.path() / c.file).string());
        clock.advance(0);
        ASSERT_FALSE(cutters.empty());
        c.afterCut(*cutters.back());
        clock.advance(1);
        ASSERT_EQ(driver.alerts().size(), 1u);
        EXPECT_EQ(driver.alerts()[0].title, "Error");
        EXPECT_EQ(driver.alerts()[0].message, c.message);
        EXPECT_TRUE(viewHuds(screen).empty());
        EXPECT_FALSE(screen->nextPageBarButtonItem()->isEnabled());
        EXPECT_FALSE(screen->previousPageBarButtonItem()->isEnabled());
        // The total is compared without subtracting earlier casts; this works because the first
        // case casts none.
        EXPECT_EQ(casts(), c.casts);
        // Closes the alert so that the next case starts with none open and its count of 1 is its
        // own.
        driver.tapAlertButton(0);
        navigation->popViewControllerAnimated(false);
        clock.advance(1);
    }
}

TEST_F(PresentationDocument, AZoomedSlideIsCastAsShown) {
    auto screen = open("file://" + (home.path() / "deck.pptx").string());
    clock.advance(0);
    ASSERT_EQ(cutters.size(), 1u);
    cutters[0]->report(1, 2, {0, 0, 255});
    ASSERT_EQ(casts(), 1u);
    // Taken before the pinch, because the helper reads the latest cast and the pinch adds a new
    // one.
    const long cornerBefore = whitePixelsCast();

    driver.pinch(screen->PPTImageView()->scrollView(), 1.5);
    clock.advance(1);
    ASSERT_EQ(casts(), 2u);
    EXPECT_DOUBLE_EQ(screen->PPTImageView()->scrollView()->zoomScale(), 1.5);
    EXPECT_TRUE(castCentreIs({0, 0, 255}));
    // The slide shows at its own size, then 1.5 times as large each way: so does its corner.
    EXPECT_NEAR(cornerBefore, 100 * 75, 500);
    EXPECT_NEAR(double(whitePixelsCast()) / double(cornerBefore), 2.25, 0.2);
}

}  // namespace
