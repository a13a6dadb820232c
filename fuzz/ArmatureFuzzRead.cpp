/*
 * Passes one input to the armature reader in the chosen form, then tears down the shared reader
 * state so that inputs do not affect each other.
 */
#include "fuzz/ArmatureFuzzRead.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/studio/armature/ArmatureDataManager.h"
#include "engine/studio/armature/DataReaderHelper.h"
#include "engine/studio/armature/LoadContext.h"
#include "fuzz/HeadlessGl.h"

#include <string>

namespace fuzzarmature {

void read(const uint8_t* data, size_t size, Form form) {
    fuzzgl::makeCurrent();  // sprite sheets a file names load their textures
    // Built with an explicit length, so zero bytes inside the input are kept and do not end the
    // text.
    const std::string content(reinterpret_cast<const char*>(data), size);
    lumostudio::LoadContext context;
    lumostudio::DataReaderHelper* reader = lumostudio::DataReaderHelper::getInstance();
    // The content is handed over directly; the file name and base directory only fill in the
    // context.
    switch (form) {
        case Form::Xml:
            context.filename = "armature/fuzz.xml";
            context.baseDirectory = "armature/";
            reader->addDataFromXml(content, context);
            break;
        case Form::Json:
            context.filename = "armature/fuzz.ExportJson";
            context.baseDirectory = "armature/";
            reader->addDataFromJson(content, context);
            break;
        case Form::Binary:
            context.filename = "armature/fuzz.uib";
            context.baseDirectory = "armature/";
            reader->addDataFromBinary(content, context);
            break;
    }
    // Both singletons outlive a call, so they are destroyed here. The pool is cleared last, which
    // also frees objects autoreleased during the teardown.
    lumostudio::ArmatureDataManager::destroyInstance();
    lumostudio::DataReaderHelper::destroyInstance();
    lumo2d::PoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace fuzzarmature
