/*
 * Works out the slide geometry of a presentation shown in a web view and turns it into page
 * numbers and scroll offsets. A measurement sends two scripts to the page, and the second answer
 * starts measure(), which combines the slide's own size with the scroll view's content size and
 * stores the results. The conversions use those stored results, so they mean something only after
 * a measurement has succeeded, and a change of zoom calls for invalidate().
 */
#include "app/documents/ZKPowerpointAnalyzer.h"

#include "app/documents/UnsignedFromFloat.h"
#include "platform/ui/ScrollView.h"
#include "platform/web/WebView.h"

#include <cmath>

// Both probes must keep the same test, so that width and height come from the same element. The
// loop starts at 1 to pass over the root element.
const char* const ZKPowerpointAnalyzer::kWidthProbe =
    "function x(){var rtn='';for (var i=1;i<document.all.length;i++){var a=document.all[i];if "
    "(((a.clientWidth>0)&&(a.clientHeight>0))&&(a.scrollHeight.toString()==a.offsetHeight.toString())&&(a."
    "offsetHeight.toString()==a.clientHeight.toString())){return ''+a.offsetWidth; }}return rtn;};x();";
const char* const ZKPowerpointAnalyzer::kHeightProbe =
    "function x(){var rtn='';for (var i=1;i<document.all.length;i++){var a=document.all[i];if "
    "(((a.clientWidth>0)&&(a.clientHeight>0))&&(a.scrollHeight.toString()==a.offsetHeight.toString())&&(a."
    "offsetHeight.toString()==a.clientHeight.toString())){return ''+a.offsetHeight; }}return rtn;};x();";

std::shared_ptr<ZKPowerpointAnalyzer> ZKPowerpointAnalyzer::create(const std::shared_ptr<plat::web::WebView>& webview) {
    auto analyzer = std::make_shared<ZKPowerpointAnalyzer>(webview);
    // Measuring has to wait until make_shared is done: in the constructor weak_from_this would
    // still be empty and the answers would be dropped.
    analyzer->recalculateAccordingToCurrentWebview();
    return analyzer;
}

ZKPowerpointAnalyzer::ZKPowerpointAnalyzer(const std::shared_ptr<plat::web::WebView>& webview)
    : m_webview(webview),
      m_decimalNumberFormatter(std::make_shared<plat::NumberFormatter>(plat::NumberFormatter::Style::Decimal)) {}

void ZKPowerpointAnalyzer::invalidate() {
    recalculateAccordingToCurrentWebview();
}

float ZKPowerpointAnalyzer::number(const std::string& answer) const {
    auto number = m_decimalNumberFormatter ? m_decimalNumberFormatter->numberFromString(answer) : std::nullopt;
    // An answer that does not parse as a number counts as 0, as does any answer when no formatter
    // is set.
    return number ? float(*number) : 0;
}

// Both probes go at once; the page answers them in order.
void ZKPowerpointAnalyzer::recalculateAccordingToCurrentWebview() {
    // Counted up before the view is checked, so answers still on their way are dropped even when
    // the view has gone.
    const unsigned measurement = ++m_measurements;
    auto view = m_webview.lock();
    if (!view) {
        measure("", "");
        return;
    }
    m_measuring = true;
    // Shared by both handlers: the first leaves the width here for the second, which therefore has
    // to be answered last.
    auto width = std::make_shared<std::string>();
    std::weak_ptr<ZKPowerpointAnalyzer> weak = weak_from_this();
    view->evaluateJavaScript(kWidthProbe, [width](const std::string& answer, const auto&) { *width = answer; });
    view->evaluateJavaScript(kHeightProbe, [weak, measurement, width](const std::string& answer, const auto&) {
        auto self = weak.lock();
        if (self && measurement == self->m_measurements) {
            self->measure(*width, answer);
        }
    });
}

void ZKPowerpointAnalyzer::measure(const std::string& width, const std::string& height) {
    m_measuring = false;
    m_nativeSlideWidth = number(width);
    m_nativeSlideHeight = number(height);
    auto view = m_webview.lock();

    // With the view gone every reading is 0, as a message to nothing answers. The page's height at
    // its own scale (nativeSlideWidth wide) is read off the content as it is: the stacked slides
    // keep their proportions at every zoom, and a page answers a new size only later, so laying it
    // out again here would read the old layout.
    double fullHeight = 0;
    plat::Size content;
    if (view) {
        content = view->scrollView()->contentSize();
        if (content.width > 0) {
            fullHeight = content.height * double(m_nativeSlideWidth) / content.width;
        }
    }
    m_scaleFactor = 1.0f;
    // n slides have n - 1 gaps, so one more gap makes n equal steps. Slides of 720 by 540 in
    // content 360 wide and 815 high give a full height of 1630, and 1635 / 545 is 3 pages. With no
    // view this still gives 5 / 5 = 1, so the page count alone does not prove a measurement.
    m_totalPage = unsignedFromFloat(
        std::round((fullHeight + kNativeDividerHeight) / (double(m_nativeSlideHeight) + kNativeDividerHeight)));

    m_currentSlideWidth = float(content.width);
    // In the same example the scale is 360 / 720 = 0.5, a slide is 270 high, and the gap is (815 -
    // 810) / 2 = 2.5.
    m_scaleFactor = m_currentSlideWidth / m_nativeSlideWidth;
    m_currentSlideHeight = m_nativeSlideHeight * m_scaleFactor;
    // One slide makes this 0 / 0: the gap is never used then.
    m_scaledDividerHeight =
        float((content.height - double(m_totalPage) * double(m_currentSlideHeight)) / (double(m_totalPage) - 1));
}

plat::Point ZKPowerpointAnalyzer::offsetForPage(uint32_t page) const {
    // Answered without the gap, which is not a number when there is a single slide and would spoil
    // the product even when multiplied by 0.
    if (page == 1) {
        return {0, 0};
    }
    return {0, (float(page) - 1.0f) * (m_scaledDividerHeight + m_currentSlideHeight)};
}

uint32_t ZKPowerpointAnalyzer::pageForOffset(const plat::Point& offset) const {
    // With slides of 270 and gaps of 2.5 a step is 272.5, so y 300 gives slide 2. A y of 0 would
    // give 0, which is why currentPage answers 1 before coming here.
    return unsignedFromFloat(std::ceil(offset.y / double(m_currentSlideHeight + m_scaledDividerHeight)));
}

uint32_t ZKPowerpointAnalyzer::currentPage() const {
    auto view = m_webview.lock();
    if (!view) {
        return 1;
    }
    const plat::Point offset = view->scrollView()->contentOffset();
    if (offset.y <= 0) {
        return 1;
    }
    const uint32_t page = pageForOffset(offset);
    // The part of this slide still below the top edge of the view; it is 0 or less when the edge
    // lies in the gap under the slide.
    const double rest = offsetForPage(page).y + double(m_currentSlideHeight) - offset.y;
    if (rest <= 0) {
        return page + 1;
    }
    // With slides of 270 in a view 300 high, y 100 leaves 170, more than half the view, and slide
    // 1 stays current; y 200 leaves 70, and slide 2 is.
    return rest > view->bounds().height() / 2 ? page : page + 1;
}
