#pragma once
// Makes objects from class names written in editor files. Each class registers a creator through a
// file-static TInfo made at program start-up; the first registration of a name wins. Asking for an
// unknown name gives null and leaves an empty record under it, so a later registration of that name
// is dropped. Libraries holding registrations are linked whole, so that no record is left out.

#include <string>
#include <unordered_map>

namespace lumo2d {

class Ref;

class ObjectFactory {
public:
    using Instance = Ref* (*)();

    struct TInfo {
        TInfo() = default;
        // Registers the record with the factory.
        TInfo(const std::string& type, Instance ins);
        TInfo(const TInfo& other) = default;
        TInfo& operator=(const TInfo& other) = default;
        ~TInfo();

        std::string m_class;
        Instance m_fun = nullptr;
    };

    using FactoryMap = std::unordered_map<std::string, TInfo>;

    // Made on first use and never destroyed.
    static ObjectFactory* getInstance();

    virtual ~ObjectFactory() = default;

    // Null for a name no class registered; the name is not recorded.
    Ref* createObject(const std::string& name);
    void registerType(const TInfo& t);

private:
    ObjectFactory();

    FactoryMap m_typeMap;
};

}  // namespace lumo2d
