/*
 * Holds a component's attributes as a JSON document read from a file. serialize() gets the path
 * through a component record and hands it to parse(), which replaces the document held so far.
 */
#include "engine/studio/components/ComAttribute.h"

#include "engine/platform/FileUtils.h"
#include "engine/studio/JsonValueReader.h"
#include "engine/studio/components/ComponentCreation.h"
#include "engine/studio/components/ComponentRecord.h"

namespace lumostudio {

namespace {
const lumo2d::ObjectFactory::TInfo comAttributeType = registerComponent<ComAttribute>("ComAttribute");
}  // namespace

ComAttribute::ComAttribute() {
    m_name = "LMComAttribute";
}

ComAttribute* ComAttribute::create() {
    return createComponent(new ComAttribute());
}

bool ComAttribute::serialize(void* r) {
    ComponentRecord record;
    std::string fullPath;
    if (!record.readFile(static_cast<const ComponentData*>(r), 3, *this, fullPath)) {
        return false;
    }
    return parse(fullPath);
}

bool ComAttribute::parse(const std::string& file) {
    const std::string text = lumo2d::FileUtils::getInstance()->getStringFromFile(file);
    // Parsing again into the same document would leave the old values' memory in its pool
    // allocator until the document is destroyed.
    rapidjson::Document previous;
    previous.Swap(m_document);  // freed here, allocator and all
    return JsonValueReader::parse(m_document, text.data(), text.size());
}

}  // namespace lumostudio
