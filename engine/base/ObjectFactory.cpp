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
    TInfo info = m_typeMap[name];
    return info.m_fun != nullptr ? info.m_fun() : nullptr;
}

}  // namespace lumo2d
