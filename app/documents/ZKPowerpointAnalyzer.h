#pragma once
// Measures a presentation that a web view shows as one tall page: slides stacked top to bottom,
// each an element of the page, kNativeDividerHeight page pixels apart. It finds one slide's size
// at the page's own scale and at the view's zoom, the number of slides and the gap, and converts
// between slide numbers (from 1) and vertical scroll offsets.
//
// Measuring asks the page's probes and, once both have answered (on the main queue), reads the
// scroll view's content as it is then; it changes nothing of the view. Until the answers come the
// values are those of the measurement before (0 at first); a newer measurement drops an older
// one's answers. offsetForPage, pageForOffset and the getters read the stored values only. A page
// with no slide element measures widths of 0; a caller accepts a measurement only with
// totalPage >= 1 and all four slide sizes > 0.

#include "platform/foundation/NumberFormatter.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace plat::web {
class WebView;
}

class ZKPowerpointAnalyzer : public std::enable_shared_from_this<ZKPowerpointAnalyzer> {
public:
    static constexpr double kNativeDividerHeight = 5;
    // The probes answer the offset width and height of the page's first element whose client
    // size is positive and whose scroll, offset and client heights agree; "" when none does.
    static const char* const kWidthProbe;
    static const char* const kHeightProbe;

    // Starts measuring at once, whatever the view shows yet.
    static std::shared_ptr<ZKPowerpointAnalyzer> create(const std::shared_ptr<plat::web::WebView>& webview);
    explicit ZKPowerpointAnalyzer(const std::shared_ptr<plat::web::WebView>& webview);

    std::shared_ptr<plat::web::WebView> webview() const { return m_webview.lock(); }
    void setWebview(const std::shared_ptr<plat::web::WebView>& webview) { m_webview = webview; }

    uint32_t totalPage() const { return m_totalPage; }
    float nativeSlideWidth() const { return m_nativeSlideWidth; }
    float nativeSlideHeight() const { return m_nativeSlideHeight; }
    float currentSlideWidth() const { return m_currentSlideWidth; }
    float currentSlideHeight() const { return m_currentSlideHeight; }
    float scaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(float scaleFactor) { m_scaleFactor = scaleFactor; }
    float scaledDividerHeight() const { return m_scaledDividerHeight; }
    void setScaledDividerHeight(float height) { m_scaledDividerHeight = height; }
    std::shared_ptr<plat::NumberFormatter> decimalNumberFormatter() const { return m_decimalNumberFormatter; }
    void setDecimalNumberFormatter(std::shared_ptr<plat::NumberFormatter> formatter) {
        m_decimalNumberFormatter = std::move(formatter);
    }

    void invalidate();
    void recalculateAccordingToCurrentWebview();
    // A measurement waits for the page's answers (they always come: an answer, an error, or the
    // view's end).
    bool isMeasuring() const { return m_measuring; }

    // x 0, y where slide `page` begins at the current zoom; slide 1 is always at 0.
    plat::Point offsetForPage(uint32_t page) const;
    // The slide whose top lies at or above the offset's y (a y exactly on slide k + 1's top gives k).
    uint32_t pageForOffset(const plat::Point& offset) const;
    // The slide that fills most of the view at its scroll position.
    uint32_t currentPage() const;

private:
    float number(const std::string& answer) const;
    // The rest of the measurement, from the probes' answers.
    void measure(const std::string& width, const std::string& height);

    std::weak_ptr<plat::web::WebView> m_webview;
    uint32_t m_totalPage = 0;
    float m_nativeSlideWidth = 0;
    float m_nativeSlideHeight = 0;
    float m_currentSlideWidth = 0;
    float m_currentSlideHeight = 0;
    float m_scaleFactor = 0;
    float m_scaledDividerHeight = 0;
    std::shared_ptr<plat::NumberFormatter> m_decimalNumberFormatter;
    unsigned m_measurements = 0;  // answers to an older measurement are dropped
    bool m_measuring = false;
};
