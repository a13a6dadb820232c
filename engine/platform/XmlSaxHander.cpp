/*
 * Receives expat's callbacks and passes them to the parser's delegate. Character data collects in
 * m_text until an element tag, CDATA edge, comment or processing instruction flushes it, so text
 * and element events keep their document order.
 */
#include "engine/platform/XmlSaxHander.h"

#include "engine/platform/SAXParser.h"

namespace lumo2d {

void XmlSaxHander::attach(XML_Parser reader) {
    // The reader keeps this raw pointer, so the handler must stay alive and in place while
    // parsing.
    XML_SetUserData(reader, this);
    XML_SetElementHandler(reader, &XmlSaxHander::onStart, &XmlSaxHander::onEnd);
    XML_SetCharacterDataHandler(reader, &XmlSaxHander::onText);
    XML_SetCdataSectionHandler(reader, &XmlSaxHander::onBoundary, &XmlSaxHander::onBoundary);
    XML_SetCommentHandler(reader, [](void* user, const XML_Char*) { onBoundary(user); });
    XML_SetProcessingInstructionHandler(reader, [](void* user, const XML_Char*, const XML_Char*) { onBoundary(user); });
}

void XmlSaxHander::flushText() {
    // Runs of only whitespace, such as indentation, are dropped; other text goes out untrimmed.
    const bool blank = m_text.find_first_not_of(" \t\r\n") == std::string::npos;
    if (!blank) {
        if (SAXDelegator* delegator = m_parser->getDelegator()) {
            delegator->textHandler(m_parser, m_text.c_str(), static_cast<int>(m_text.size()));
        }
    }
    m_text.clear();
}

void XmlSaxHander::onStart(void* user, const XML_Char* name, const XML_Char** atts) {
    auto* self = static_cast<XmlSaxHander*>(user);
    // Text before the tag must reach the delegate before the element does.
    self->flushText();
    if (SAXDelegator* delegator = self->m_parser->getDelegator()) {
        delegator->startElement(self->m_parser, name, atts);
    }
}

void XmlSaxHander::onEnd(void* user, const XML_Char* name) {
    auto* self = static_cast<XmlSaxHander*>(user);
    self->flushText();
    if (SAXDelegator* delegator = self->m_parser->getDelegator()) {
        delegator->endElement(self->m_parser, name);
    }
}

void XmlSaxHander::onText(void* user, const XML_Char* s, int len) {
    // Expat may split one text across several calls, so pieces are joined here.
    static_cast<XmlSaxHander*>(user)->m_text.append(s, static_cast<size_t>(len));
}

void XmlSaxHander::onBoundary(void* user) {
    static_cast<XmlSaxHander*>(user)->flushText();
}

}  // namespace lumo2d
