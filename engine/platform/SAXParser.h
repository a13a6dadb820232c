#pragma once
// Reads an XML document as a stream of events: element start with its attributes, text, element end,
// in document order. The whole document is parsed first and then walked; a malformed one is walked
// as far as it was built and still counts as parsed. Names, texts and the attribute array are valid
// only during the call that hands them over.

#include <string>

namespace lumo2d {

class SAXDelegator {
public:
    virtual ~SAXDelegator() = default;
    // atts: name, value, name, value, ..., then a null pointer.
    virtual void startElement(void* ctx, const char* name, const char** atts) = 0;
    virtual void endElement(void* ctx, const char* name) = 0;
    virtual void textHandler(void* ctx, const char* s, int len) = 0;
};

class SAXParser {
public:
    SAXParser() = default;
    ~SAXParser() = default;

    bool init(const char* encoding);
    void setDelegate(SAXDelegator* delegator) { m_delegator = delegator; }
    SAXDelegator* getDelegator() const { return m_delegator; }

    // False when the file cannot be read.
    bool parse(const std::string& filename);
    bool parse(const char* xmlData, size_t dataLength);

private:
    SAXDelegator* m_delegator = nullptr;  // not owned
};

}  // namespace lumo2d
