#pragma once
// The base of the schema-push record controllers: made for a delegate and a receiver, it wraps its
// record in the encrypted envelope {"encrypted_data": Base64 of AES-256 of the record's compact
// JSON} under the setting "schemaPushKey", and counts feature use in the record's "use_count" and
// "use_time" tables. Each kind supplies its record, its start and how a member is set; the base's
// own versions are programming errors. Without the key there is no envelope and a log line says
// so (never a key's value).

#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class ZKLumoraSchemaBaseInfoDelegate;
class ZKPrototypeDevice;

// The creation parameter that holds the receiver.
inline const std::string kZKSchemaInfoHostKey = "host";

class ZKSchemaBaseInfoController : public std::enable_shared_from_this<ZKSchemaBaseInfoController> {
public:
    using Parameters = std::map<std::string, std::shared_ptr<ZKPrototypeDevice>>;
    static constexpr const char* kClassName = "ZKSchemaBaseInfoController";
    static constexpr uint16_t kDefaultReceiverWebPort = 80;

    virtual ~ZKSchemaBaseInfoController() = default;
    virtual std::string className() const { return kClassName; }

    virtual std::optional<plat::Value> infoDictionary();
    virtual void startSchemaInfoUpdate();
    virtual void setSchemaInfoObject(const plat::Value& value, const std::string& forKey);

    std::optional<plat::Value> encryptedDictionary();
    void increaseInfoUseCountForKey(const std::string& key);
    void increaseInfoUseTimeForKey(const std::string& key, double interval);

    std::shared_ptr<ZKLumoraSchemaBaseInfoDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKLumoraSchemaBaseInfoDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<ZKPrototypeDevice> hostDeivce() const { return m_hostDeivce.lock(); }
    void setHostDeivce(std::weak_ptr<ZKPrototypeDevice> host) { m_hostDeivce = std::move(host); }

    // The port of the receivers' web pages (tests point it at a fake).
    static uint16_t receiverWebPort();
    static void setReceiverWebPort(uint16_t port);
    // "http://<receiver's address>[:port]/<page>", or nothing without a usable address.
    static std::optional<std::string> receiverPageURL(const ZKPrototypeDevice& device, const std::string& page);

protected:
    // Throws when the delegate or the parameters are missing.
    ZKSchemaBaseInfoController(std::weak_ptr<ZKLumoraSchemaBaseInfoDelegate> delegate,
                               const std::optional<Parameters>& parameters);
    // Runs right after construction, when the object is shared.
    virtual void init() {}
    template <class T, class... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        std::shared_ptr<T> made(new T(std::forward<Args>(args)...));
        made->init();
        return made;
    }

    // Hands the envelope of the record to the delegate.
    void reportEncrypted();

private:
    // Replaces one member of a usage table through setSchemaInfoObject.
    void increase(const std::string& table, const std::string& key,
                  const std::function<std::string(const plat::Value* stored)>& next);

    std::weak_ptr<ZKLumoraSchemaBaseInfoDelegate> m_delegate;
    std::weak_ptr<ZKPrototypeDevice> m_hostDeivce;
};
