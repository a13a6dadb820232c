#pragma once
// Walks a parsed document and hands each element and text node to the parser's delegator.
// Declarations, comments and unknown nodes are passed over.

#include <tinyxml2.h>

namespace lumo2d {

class SAXParser;

class XmlSaxHander : public tinyxml2::XMLVisitor {
public:
    explicit XmlSaxHander(SAXParser* parser) : m_parser(parser) {}

    bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* firstAttribute) override;
    bool VisitExit(const tinyxml2::XMLElement& element) override;
    bool Visit(const tinyxml2::XMLText& text) override;

private:
    SAXParser* m_parser;
};

}  // namespace lumo2d
