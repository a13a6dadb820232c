#pragma once
// The web-video report: the browser's report with the app's and the receiver's facts added at each
// read (replacing members of the same name). A member the receiver or the app record lacks is
// sent as "".

#include "app/cloud/ZKSchemaBaseInfoController.h"

class ZKSchemaWebVideoReportInfoController : public ZKSchemaBaseInfoController {
public:
    static constexpr const char* kClassName = "ZKSchemaWebVideoReportInfoController";

    static std::shared_ptr<ZKSchemaWebVideoReportInfoController> create(
        std::weak_ptr<ZKLumoraSchemaBaseInfoDelegate> delegate, const std::optional<Parameters>& parameters);

    std::string className() const override { return kClassName; }
    std::optional<plat::Value> infoDictionary() override;
    // Throws without a report.
    void startSchemaInfoUpdate() override;

    const std::optional<plat::Value>& reportDictionary() const { return m_reportDictionary; }
    void setReportDictionary(std::optional<plat::Value> report) { m_reportDictionary = std::move(report); }

protected:
    using ZKSchemaBaseInfoController::ZKSchemaBaseInfoController;

private:
    friend class ZKSchemaBaseInfoController;
    std::optional<plat::Value> m_reportDictionary;
};
