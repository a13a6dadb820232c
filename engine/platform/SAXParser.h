#pragma once
// Reads an XML document as a stream of events: element start with its attributes, text, element end,
// in document order. A malformed or cut document gives the events up to its first error, then that
// error (errorHandler and a log line); it still counts as parsed, so a reader keeps what came before.
// Names, texts and the attribute array are valid only during the call that hands them over.

#include <string>

namespace lumo2d {

class SAXDelegator {
public:
    virtual ~SAXDelegator() = default;
    // atts: name, value, name, value, ..., then a null pointer.
    virtual void startElement(void* ctx, const char* name, const char** atts) = 0;
    virtual void endElement(void* ctx, const char* name) = 0;
    virtual void textHandler(void* ctx, const char* s, int len) = 0;
    // The first error of a malformed document, after the events of everything before it.
    virtual void errorHandler(void* /*ctx*/, const char* /*message*/, int /*line*/) {}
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
