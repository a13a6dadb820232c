#include "engine/base/ObjectFactory.h"

namespace lumo2d {

ObjectFactory::TInfo::TInfo(const std::string& type, Instance ins) : m_class(type), m_fun(ins) {
    ObjectFactory::getInstance()->registerType(*this);
}

ObjectFactory::TInfo::~TInfo() {
    m_class.clear();
    m_fun = nullptr;
}

ObjectFactory::ObjectFactory() {
    m_typeMap.max_load_factor(1.0f);
}

ObjectFactory* ObjectFactory::getInstance() {
    static ObjectFactory* factory = new ObjectFactory();
    return factory;
}

void ObjectFactory::registerType(const TInfo& t) {
    m_typeMap.emplace(t.m_class, t);
}

Ref* ObjectFactory::createObject(const std::string& name) {
    // A name a file gives may be anything: looking it up must not record it.
    const auto found = m_typeMap.find(name);
    return found != m_typeMap.end() && found->second.m_fun != nullptr ? found->second.m_fun() : nullptr;
}

}  // namespace lumo2d
