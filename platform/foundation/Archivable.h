#pragma once
// An object that can be written to a keyed archive and made again from one. A class is made again
// by the factory registered under its archive class name (KeyedUnarchiver::registerClass).

#include <string>

namespace plat {

class KeyedArchiver;

class Archivable {
public:
    virtual ~Archivable() = default;
    virtual std::string archiveClassName() const = 0;
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
};

}  // namespace plat
