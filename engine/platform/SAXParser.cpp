/*
 * Feeds a document to expat and turns the outcome into delegate calls. The file overload loads the
 * bytes and passes them to the memory overload, which creates a reader for that one parse and
 * attaches an XmlSaxHander to relay events. A syntax error ends the feeding and is reported after
 * the pending text.
 */
#include "engine/platform/SAXParser.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/XmlSaxHander.h"

#include <expat.h>

#include <algorithm>
#include <memory>

namespace lumo2d {

namespace {

// Bytes handed to the reader per call; its length argument is an int.
constexpr size_t kSAXChunkSize = size_t(1) << 20;

struct SAXReaderFree {
    void operator()(XML_Parser reader) const { XML_ParserFree(reader); }
};

}  // namespace

// The encoding argument is ignored.
bool SAXParser::init(const char*) {
    return true;
}

bool SAXParser::parse(const std::string& filename) {
    FileUtils* files = FileUtils::getInstance();
    Data data = files != nullptr ? files->getDataFromFile(filename) : Data();
    if (data.isNull()) {
        return false;
    }
    return parse(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
}

bool SAXParser::parse(const char* xmlData, size_t dataLength) {
    std::unique_ptr<XML_ParserStruct, SAXReaderFree> reader(XML_ParserCreate(nullptr));
    if (reader == nullptr) {
        log("SAXParser: out of memory");
        return false;
    }
    XmlSaxHander handler(this);
    handler.attach(reader.get());

    size_t offset = 0;
    XML_Status status = XML_STATUS_OK;
    do {
        // A document of 2.5 MiB goes in as 1, 1 and 0.5 MiB, with only the third marked last. An
        // empty one still gets a single final call, which lets expat report the missing root
        // element.
        const size_t length = std::min(kSAXChunkSize, dataLength - offset);
        const bool last = offset + length == dataLength;
        status = XML_Parse(reader.get(), xmlData + offset, static_cast<int>(length), last ? 1 : 0);
        offset += length;
    } while (status == XML_STATUS_OK && offset < dataLength);

    if (status != XML_STATUS_OK) {
        // Text gathered before the error goes out first, keeping events in document order.
        handler.flushText();
        const char* message = XML_ErrorString(XML_GetErrorCode(reader.get()));
        const int line = static_cast<int>(XML_GetCurrentLineNumber(reader.get()));
        log("SAXParser: the document is malformed at line %d: %s", line, message != nullptr ? message : "");
        if (m_delegator != nullptr) {
            m_delegator->errorHandler(this, message != nullptr ? message : "", line);
        }
    }
    return true;
}

}  // namespace lumo2d
