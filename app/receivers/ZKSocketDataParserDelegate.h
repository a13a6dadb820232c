#pragma once
// Told once per parser when it has finished; the first argument is always null. Calls arrive on a
// global queue, several at a time possible, so a delegate guards its own state.

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <memory>

class ZKSocketDataParser;

class ZKSocketDataParserDelegate {
public:
    virtual ~ZKSocketDataParserDelegate() = default;
    virtual void didFinishParsing(const plat::Value& object, const std::shared_ptr<ZKSocketDataParser>& parser) = 0;
    virtual void parseErrorOccurred(const plat::Error& error, const std::shared_ptr<ZKSocketDataParser>& parser) = 0;
};
