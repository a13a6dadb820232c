// XML documents read as events, as the engine's tile maps and property lists read them.

#include "engine/platform/SAXParser.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Reads every name, attribute and text handed over, to its end.
class SaxFuzzReader : public lumo2d::SAXDelegator {
public:
    void startElement(void*, const char* name, const char** atts) override {
        m_sum += std::strlen(name);
        for (int i = 0; atts && atts[i]; ++i) {
            m_sum += std::strlen(atts[i]);
        }
    }
    void endElement(void*, const char* name) override { m_sum += std::strlen(name); }
    void textHandler(void*, const char* s, int len) override {
        for (int i = 0; i < len; ++i) {
            m_sum += size_t(s[i]);
        }
    }
    size_t sum() const { return m_sum; }

private:
    size_t m_sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SaxFuzzReader reader;
    lumo2d::SAXParser parser;
    parser.init("UTF-8");
    parser.setDelegate(&reader);
    (void)parser.parse(reinterpret_cast<const char*>(data), size);
    volatile size_t sink = reader.sum();
    (void)sink;
    return 0;
}
