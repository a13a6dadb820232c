#pragma once
// A scene component that reads an attribute file (JSON) into a document it keeps. serialize fails
// when the record names no file, or the file is missing or does not parse.

#include "engine/base/Component.h"

#include <rapidjson/document.h>

#include <string>

namespace lumostudio {

class ComAttribute : public lumo2d::Component {
public:
    static ComAttribute* create();

    bool init() override { return true; }
    bool serialize(void* r) override;

    // Replaces the document with the file's JSON; false when the file is missing or not JSON.
    bool parse(const std::string& file);
    const rapidjson::Document& document() const { return m_document; }

protected:
    ComAttribute();

private:
    rapidjson::Document m_document;
};

}  // namespace lumostudio
