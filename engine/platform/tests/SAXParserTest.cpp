// The SAX walk hands elements, attributes and text to the delegator in document order.

#include "engine/platform/SAXParser.h"
#include "engine/platform/tests/ResourceFolder.h"

#include <gtest/gtest.h>

namespace lumo2d::testing {
namespace {

class RecordingDelegator : public SAXDelegator {
public:
    void startElement(void* ctx, const char* name, const char** atts) override {
        std::string line = "start " + std::string(name) + " [";
        for (; *atts != nullptr; ++atts) {
            line += std::string(*atts) + ";";
        }
        events.push_back(line + "]");
        contexts.push_back(ctx);
    }
    void endElement(void* ctx, const char* name) override {
        events.push_back("end " + std::string(name));
        contexts.push_back(ctx);
    }
    void textHandler(void* ctx, const char* s, int len) override {
        events.push_back("text " + std::string(s) + " " + std::to_string(len));
        contexts.push_back(ctx);
    }

    std::vector<std::string> events;
    std::vector<void*> contexts;
};

using SAXParserTest = ResourceFolder;
using Events = std::vector<std::string>;

Events parse(const std::string& xml, bool expected = true) {
    SAXParser parser;
    RecordingDelegator delegator;
    EXPECT_TRUE(parser.init("UTF-8"));
    parser.setDelegate(&delegator);
    EXPECT_EQ(parser.parse(xml.data(), xml.size()), expected);
    for (void* ctx : delegator.contexts) {
        EXPECT_EQ(ctx, &parser);
    }
    return delegator.events;
}

TEST_F(SAXParserTest, EventsInDocumentOrder) {
    EXPECT_EQ(parse(R"(<a x="1" y="2">hi</a>)"), (Events{"start a [x;1;y;2;]", "text hi 2", "end a"}));
    EXPECT_EQ(
        parse("<?xml version=\"1.0\"?><?pi data?><!-- note --><!DOCTYPE r><r><e/>t<![CDATA[c&d]]><!-- in --></r>"),
        (Events{"start r []", "start e []", "end e", "text t 1", "text c&d 3", "end r"}));
    EXPECT_EQ(parse("<t>&lt;&#233;</t>"), (Events{"start t []", "text <\xc3\xa9 3", "end t"}));
}

TEST_F(SAXParserTest, MalformedDocumentsAreWalkedAsFarAsTheyWereBuilt) {
    const std::string whole = R"(<map w="2"><layer name="a"><data>1,2</data></layer><layer name="b"/></map>)";
    const Events all = parse(whole);
    for (size_t cut : {whole.size() - 6, whole.size() / 2, size_t(3)}) {
        Events some = parse(whole.substr(0, cut));
        ASSERT_LE(some.size(), all.size());
        EXPECT_TRUE(std::equal(some.begin(), some.end(), all.begin())) << "cut at " << cut;
    }
}

TEST_F(SAXParserTest, FilesAreReadThroughTheFileUtilities) {
    write("maps/m.xml", "<m><n k=\"v\"/></m>");
    SAXParser parser;
    RecordingDelegator delegator;
    parser.setDelegate(&delegator);
    EXPECT_TRUE(parser.parse("maps/m.xml"));
    EXPECT_EQ(delegator.events, (Events{"start m []", "start n [k;v;]", "end n", "end m"}));

    delegator.events.clear();
    EXPECT_FALSE(parser.parse("maps/missing.xml"));
    EXPECT_TRUE(delegator.events.empty());
}

}  // namespace
}  // namespace lumo2d::testing
