// The main screen's usage counting: tiles and the drawing overlay, into the app-info record.

#include "app/cloud/ZKSchemaAppInfoController.h"
#include "app/cloud/ZKSchemaPushController.h"
#include "app/shell/ZKLumoraGridEntryViewController.h"

#include <map>

namespace {

// May be null, so the callers test it before writing.
std::shared_ptr<ZKSchemaBaseInfoController> usageRecord() {
    return ZKSchemaPushController::sharedInstance()->appInfoController();
}

// Keys that are counted but not timed.
bool usageIsSupportList(const std::string& key) {
    return key == "dlna" || key == "lumoair";
}

}  // namespace

// Turns a tile title into its usage key. Tablet and phone titles share a key, so "Cloud Video" and
// "CloudV" both count as "cloud_video". A title not in the map is just lowercased: "Photo" becomes
// "photo".
std::string ZKLumoraGridEntryViewController::getCurrentLumoraString(const std::string& title) {
    static const std::map<std::string, std::string> keys = {
        {"Cloud Video", "cloud_video"}, {"CloudV", "cloud_video"},        {"Cloud Storage", "cloud_storage"},
        {"CloudS", "cloud_storage"},    {"Split Screen", "split_screen"}, {"Live", "tv"},
        {"Air Control", "aircontrol"},  {"Air Disk", "airdisk"},          {"Air Setup", "airsetup"},
        {"Live radio", "radio"},        {"Air View", "airview"},
    };
    const auto found = keys.find(title);
    return lowercased(found == keys.end() ? title : found->second);
}

plat::Value ZKLumoraGridEntryViewController::appInfoDictionary() const {
    return ZKSchemaPushController::sharedInstance()->appInfo().value_or(plat::Value());
}

// Counts the opening at once and starts the clock for getDateDurationAndSetToUserDefault.
// Support-list keys get no start date, so no time is added for them later.
void ZKLumoraGridEntryViewController::setCurrentDateAndCurrnetLumoraState(const std::string& state) {
    // A tap replaces a state still open without recording it.
    m_currentLumoraState = getCurrentLumoraString(state);
    if (usageIsSupportList(*m_currentLumoraState)) {
        m_lumoraFunctionStartDate.reset();
    } else {
        m_lumoraFunctionStartDate = plat::Date::now();
    }
    getStateCountAndSetToUserDefault();
}

void ZKLumoraGridEntryViewController::getStateCountAndSetToUserDefault() {
    auto record = usageRecord();
    if (record && m_currentLumoraState) {
        record->increaseInfoUseCountForKey(*m_currentLumoraState);
    }
}

// Closes the open state by adding its elapsed time. Both fields are cleared even when nothing
// could be recorded, so a second call adds nothing.
void ZKLumoraGridEntryViewController::getDateDurationAndSetToUserDefault() {
    auto record = usageRecord();
    if (record && m_currentLumoraState && m_lumoraFunctionStartDate) {
        record->increaseInfoUseTimeForKey(*m_currentLumoraState,
                                          plat::Date::now().timeIntervalSinceDate(*m_lumoraFunctionStartDate));
    }
    m_currentLumoraState.reset();
    m_lumoraFunctionStartDate.reset();
}

// The overlay has its own key and start date, so timing it leaves the open tile's timing
// untouched.
void ZKLumoraGridEntryViewController::drawingViewWillAppear() {
    m_innerLumoraFunctionStartDate = plat::Date::now();
    m_currentInnerLumoraFunction = kSketchUsageKey;
}

// Time and count are both written here, on closing, whereas a tile is counted when it opens.
// Without a preceding drawingViewWillAppear nothing is recorded.
void ZKLumoraGridEntryViewController::drawingViewWillDisappear() {
    auto record = usageRecord();
    if (record && m_currentInnerLumoraFunction && m_innerLumoraFunctionStartDate) {
        record->increaseInfoUseTimeForKey(*m_currentInnerLumoraFunction,
                                          plat::Date::now().timeIntervalSinceDate(*m_innerLumoraFunctionStartDate));
        record->increaseInfoUseCountForKey(*m_currentInnerLumoraFunction);
    }
    m_currentInnerLumoraFunction.reset();
    m_innerLumoraFunctionStartDate.reset();
}
