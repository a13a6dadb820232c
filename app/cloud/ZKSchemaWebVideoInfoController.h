#pragma once
// The web-video record: six members taken from the app-information record and the receiver at the
// first use, members the browser sets (its user agent), and the entry of the video that ended as
// the one element of "web_video". A member the receiver or the app record lacks is sent as "".

#include "app/cloud/ZKSchemaBaseInfoController.h"

class ZKSchemaWebVideoInfoController : public ZKSchemaBaseInfoController {
public:
    static constexpr const char* kClassName = "ZKSchemaWebVideoInfoController";

    static std::shared_ptr<ZKSchemaWebVideoInfoController> create(
        std::weak_ptr<ZKLumoraSchemaBaseInfoDelegate> delegate, const std::optional<Parameters>& parameters);

    std::string className() const override { return kClassName; }
    std::optional<plat::Value> infoDictionary() override;
    // Throws without an entry.
    void startSchemaInfoUpdate() override;
    // In memory only.
    void setSchemaInfoObject(const plat::Value& value, const std::string& forKey) override;

    const plat::Value& streamViewVideoInfoDictionary() const { return m_streamViewVideoInfoDictionary; }
    // A null value stands for no entry.
    void setStreamViewVideoInfoDictionary(plat::Value entry) { m_streamViewVideoInfoDictionary = std::move(entry); }
    plat::Value& streamViewInfoDictionary();

protected:
    using ZKSchemaBaseInfoController::ZKSchemaBaseInfoController;

private:
    friend class ZKSchemaBaseInfoController;
    plat::Value m_streamViewVideoInfoDictionary{Json::objectValue};
    std::optional<plat::Value> m_streamViewInfoDictionary;
};
