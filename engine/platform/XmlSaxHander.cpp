#include "engine/platform/XmlSaxHander.h"

#include "engine/platform/SAXParser.h"

#include <cstring>
#include <vector>

namespace lumo2d {

bool XmlSaxHander::VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* firstAttribute) {
    std::vector<const char*> attributes;
    for (const auto* attribute = firstAttribute; attribute != nullptr; attribute = attribute->Next()) {
        attributes.push_back(attribute->Name());
        attributes.push_back(attribute->Value());
    }
    attributes.push_back(nullptr);
    if (SAXDelegator* delegator = m_parser->getDelegator()) {
        delegator->startElement(m_parser, element.Name(), attributes.data());
    }
    return true;
}

bool XmlSaxHander::VisitExit(const tinyxml2::XMLElement& element) {
    if (SAXDelegator* delegator = m_parser->getDelegator()) {
        delegator->endElement(m_parser, element.Name());
    }
    return true;
}

bool XmlSaxHander::Visit(const tinyxml2::XMLText& text) {
    if (SAXDelegator* delegator = m_parser->getDelegator()) {
        delegator->textHandler(m_parser, text.Value(), static_cast<int>(std::strlen(text.Value())));
    }
    return true;
}

}  // namespace lumo2d
