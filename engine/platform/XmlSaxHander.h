#pragma once
// Turns the events of the streaming XML reader (expat) into calls on the parser's delegator. Text is
// gathered between markup and handed over as one zero-terminated run; runs of only whitespace
// between elements are passed over, as are declarations, comments and processing instructions.

#include <expat.h>

#include <string>

namespace lumo2d {

class SAXParser;

class XmlSaxHander {
public:
    explicit XmlSaxHander(SAXParser* parser) : m_parser(parser) {}

    // Registers the callbacks on an expat parser; this object must outlive its parse.
    void attach(XML_Parser reader);
    // Hands over the text gathered so far.
    void flushText();

private:
    static void onStart(void* user, const XML_Char* name, const XML_Char** atts);
    static void onEnd(void* user, const XML_Char* name);
    static void onText(void* user, const XML_Char* s, int len);
    static void onBoundary(void* user);

    SAXParser* m_parser;
    std::string m_text;  // gathered since the last markup
};

}  // namespace lumo2d
