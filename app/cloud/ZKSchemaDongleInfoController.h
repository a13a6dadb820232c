#pragma once
// The receiver-information record: the receiver's own "dongleInfo.json", fetched at each start and
// handed to the delegate as it came (no envelope). A failed fetch, an answer that is not JSON or
// one longer than kMaximumInfoFile reports nothing.

#include "app/cloud/ZKSchemaBaseInfoController.h"

class ZKSchemaDongleInfoController : public ZKSchemaBaseInfoController {
public:
    static constexpr const char* kClassName = "ZKSchemaDongleInfoController";
    static constexpr uint64_t kMaximumInfoFile = 64 << 10;

    static std::shared_ptr<ZKSchemaDongleInfoController> create(std::weak_ptr<ZKLumoraSchemaBaseInfoDelegate> delegate,
                                                                const std::optional<Parameters>& parameters);

    std::string className() const override { return kClassName; }
    std::optional<plat::Value> infoDictionary() override { return m_dongleInfoDictionary; }
    void startSchemaInfoUpdate() override;
    void updateDongleInfoFromDevice(const std::shared_ptr<ZKPrototypeDevice>& device);

    const std::optional<plat::Value>& dongleInfoDictionary() const { return m_dongleInfoDictionary; }
    void setDongleInfoDictionary(std::optional<plat::Value> info) { m_dongleInfoDictionary = std::move(info); }

protected:
    using ZKSchemaBaseInfoController::ZKSchemaBaseInfoController;

private:
    friend class ZKSchemaBaseInfoController;
    std::optional<plat::Value> m_dongleInfoDictionary;
};
