#include "engine/platform/SAXParser.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/XmlSaxHander.h"

#include <tinyxml2.h>

namespace lumo2d {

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
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    document.Parse(xmlData, dataLength);
    XmlSaxHander handler(this);
    return document.Accept(&handler);
}

}  // namespace lumo2d
