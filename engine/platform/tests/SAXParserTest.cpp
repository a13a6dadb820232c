// The SAX reader hands elements, attributes and text to the delegator in document order, and a
// malformed document's events up to its first error, then the error.

#include "engine/platform/SAXParser.h"
#include "engine/platform/tests/ResourceFolder.h"

#include <gtest/gtest.h>

namespace lumo2d::testing {
namespace {

// Turns every callback into one line of text, so that a test can compare a whole document's
// events, their order included, with a plain list.
class RecordingDelegator : public SAXDelegator {
public:
    void startElement(void* ctx, const char* name, const char** atts) override {
        std::string line = "start " + std::string(name) + " [";
        // The attributes are one flat list of names and values in turn, ended by a null pointer:
        // x="1" y="2" becomes "x;1;y;2;". The pointer itself is read at once, so it must not be
        // null even for an element without attributes.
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
        // The text is read up to its terminator and the length is added separately, so a missing
        // terminator or a wrong length shows up in the line.
        events.push_back("text " + std::string(s) + " " + std::to_string(len));
        contexts.push_back(ctx);
    }
    void errorHandler(void* ctx, const char* message, int line) override {
        events.push_back("error line " + std::to_string(line) + ": " + message);
        contexts.push_back(ctx);
    }

    std::vector<std::string> events;
    // Holds one context for each event, in the same order.
    std::vector<void*> contexts;
};

using SAXParserTest = ResourceFolder;
using Events = std::vector<std::string>;

// Parses from memory with a new parser and gives the events. It also checks that each callback got
// the parser itself as its context, and that parse() returned the expected result.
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
    // The declaration, the processing instruction, the comments and the document type give no
    // events. The CDATA text arrives on its own and is not joined to the "t" before it.
    EXPECT_EQ(
        parse("<?xml version=\"1.0\"?><?pi data?><!-- note --><!DOCTYPE r><r><e/>t<![CDATA[c&d]]><!-- in --></r>"),
        (Events{"start r []", "start e []", "end e", "text t 1", "text c&d 3", "end r"}));
    // Both references are decoded and delivered as one text. The length counts bytes: one for "<"
    // and two for the UTF-8 form of the accented letter make 3.
    EXPECT_EQ(parse("<t>&lt;&#233;</t>"), (Events{"start t []", "text <\xc3\xa9 3", "end t"}));
}

// A cut or broken document still counts as parsed: its readers keep what came before the error.
TEST_F(SAXParserTest, MalformedDocumentsGiveTheEventsBeforeTheFirstErrorThenTheError) {
    // Ends inside the data of the second layer with three elements open. No end events are made up
    // for them; the error is the last event.
    const std::string whole = R"(<map w="2"><layer name="a"><data>1,2</data></layer><layer name="b"><data>3)";
    struct Case {
        std::string xml;
        Events expected;
    };
    const Case cases[] = {
        {whole,  // cut inside the second layer's data
         {"start map [w;2;]", "start layer [name;a;]", "start data []", "text 1,2 3", "end data", "end layer",
          "start layer [name;b;]", "start data []", "text 3 1", "error line 1: no element found"}},
        {whole.substr(0, whole.find("<layer name=\"b\"") + 5),  // cut inside a start tag
         {"start map [w;2;]", "start layer [name;a;]", "start data []", "text 1,2 3", "end data", "end layer",
          "error line 1: unclosed token"}},
        {"<a>\n<b></c></a>", {"start a []", "start b []", "error line 2: mismatched tag"}},
        {"", {"error line 1: no element found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        ::testing::internal::CaptureStdout();
        // parse() is called with its default, so each of these documents has to count as parsed
        // although it ends in an error event.
        EXPECT_EQ(parse(c.xml), c.expected);
        // Only the start of the log line is compared, since the line number after it differs
        // between the cases.
        EXPECT_NE(
            ::testing::internal::GetCapturedStdout().find("lumo2d: SAXParser: the document is malformed at line "),
            std::string::npos);
    }
}

TEST_F(SAXParserTest, FilesAreReadThroughTheFileUtilities) {
    // Puts the document into the bundle, so the relative name given to the parser has to be
    // resolved by the file utilities.
    write("maps/m.xml", "<m><n k=\"v\"/></m>");
    SAXParser parser;
    RecordingDelegator delegator;
    parser.setDelegate(&delegator);
    // Parsing by file name works here without a call to init() by the test, unlike the in-memory
    // helper, which calls it first.
    EXPECT_TRUE(parser.parse("maps/m.xml"));
    EXPECT_EQ(delegator.events, (Events{"start m []", "start n [k;v;]", "end n", "end m"}));

    // Empties the list, so that the last check sees only what the missing file causes.
    delegator.events.clear();
    // A missing file returns false and sends nothing, not even an error event; a malformed
    // document does the opposite and returns true with an error.
    EXPECT_FALSE(parser.parse("maps/missing.xml"));
    EXPECT_TRUE(delegator.events.empty());
}

}  // namespace
}  // namespace lumo2d::testing
