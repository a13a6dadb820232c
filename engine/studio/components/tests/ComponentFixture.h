#pragma once
// Scene-component records for tests: a JSON record parsed from text, or the same objects written as
// one binary file (by the container's writer) and bound, the records being the root array's elements. On top
// of the UI file fixture (director with the recording GL, UI fixtures on the search paths) the test
// data folder is a search path too, and the armature registry starts and ends empty.

#include "engine/studio/JsonValueReader.h"
#include "engine/studio/UibLoader.h"
#include "engine/studio/armature/ArmatureDataManager.h"
#include "engine/studio/armature/DataReaderHelper.h"
#include "engine/studio/components/ComponentData.h"
#include "engine/studio/tests/UiFileFixture.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace lumostudio::testing {

// One record in the form a scene reader hands over.
class ComponentRecordFixture {
public:
    virtual ~ComponentRecordFixture() = default;
    virtual ComponentData* data() = 0;
};

class JsonComponentRecord : public ComponentRecordFixture {
public:
    explicit JsonComponentRecord(const std::string& text) {
        EXPECT_TRUE(JsonValueReader::parse(m_document, text.data(), text.size())) << text;
        m_data.json = &m_document;
    }
    ComponentData* data() override { return &m_data; }

private:
    rapidjson::Document m_document;
    ComponentData m_data;
};

// Several binary records made by one run of the writer: the file's root is an array of the records.
class BinaryComponentRecords {
public:
    // `jsonPath` is written with the records, its binary twin beside it.
    BinaryComponentRecords(const std::vector<std::string>& texts, const std::string& jsonPath) {
        std::string array = "[";
        for (const std::string& text : texts) {
            array += (array.size() > 1 ? ", " : "") + text;
        }
        std::ofstream(jsonPath, std::ios::binary) << array << "]";
        const std::string binaryPath = jsonPath + ".uib";
        const std::string writer = std::string(std::getenv("LUMORA_TEST_DATA")) + "/studio/make_uib.py";
        const support::ProcessResult made = support::runProcess({"python3", writer, jsonPath, binaryPath});
        EXPECT_EQ(made.exitCode, 0) << made.err;
        std::ifstream in(binaryPath, std::ios::binary);
        m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        EXPECT_TRUE(m_loader.loadBuffer(m_bytes.data(), m_bytes.size()));
        const UibNode* root = m_loader.getRootNode();
        const UibNode* records = root == nullptr ? nullptr : root->getChildArray(&m_loader);
        m_data.resize(texts.size());
        for (size_t i = 0; records != nullptr && i < texts.size(); ++i) {
            m_data[i].binaryNodes = records[i].getChildArray(&m_loader);
            m_data[i].binaryCount = records[i].getChildNum();
            m_data[i].loader = &m_loader;
        }
    }
    ComponentData* data(size_t index) { return &m_data.at(index); }

private:
    std::vector<unsigned char> m_bytes;
    UibLoader m_loader;
    std::vector<ComponentData> m_data;
};

class BinaryComponentRecord : public ComponentRecordFixture {
public:
    BinaryComponentRecord(const std::string& text, const std::string& jsonPath) : m_records({text}, jsonPath) {}
    ComponentData* data() override { return m_records.data(0); }

private:
    BinaryComponentRecords m_records;
};

class ComponentFixture : public UiFileFixture {
protected:
    void SetUp() override {
        UiFileFixture::SetUp();
        files->addSearchPath(std::string(std::getenv("LUMORA_TEST_DATA")) + "/studio");
        files->addSearchPath(std::getenv("LUMORA_TEST_DATA"));
    }
    void TearDown() override {
        ArmatureDataManager::destroyInstance();
        DataReaderHelper::destroyInstance();
        UiFileFixture::TearDown();
    }

    std::unique_ptr<ComponentRecordFixture> record(bool binary, const std::string& text) {
        if (!binary) {
            return std::make_unique<JsonComponentRecord>(text);
        }
        return std::make_unique<BinaryComponentRecord>(text,
                                                       write("record" + std::to_string(++m_records) + ".json", text));
    }

    std::unique_ptr<BinaryComponentRecords> binaryRecords(const std::vector<std::string>& texts) {
        return std::make_unique<BinaryComponentRecords>(texts,
                                                        write("records" + std::to_string(++m_records) + ".json", ""));
    }

private:
    int m_records = 0;
};

}  // namespace lumostudio::testing
