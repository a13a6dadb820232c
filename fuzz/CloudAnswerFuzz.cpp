// What the maker's cloud answers, read as the app reads it: a video-info text, a support-list
// JSON document (each list's rows made into row objects) and a support page's HTML. The first
// byte chooses the reader. The schema-push answers are not read by the app, so they have none.

#include "app/cloud/HYVideoInfo.h"
#include "app/cloud/ZKLumoraSupportListHtmlParser.h"
#include "app/cloud/ZKLumoraSupportListObject.h"
#include "platform/foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void readSupportList(const std::string& text) {
    const auto document = plat::parseJson(text);
    if (!document || !document->isObject()) {
        return;
    }
    for (const auto& version : document->getMemberNames()) {
        const auto& lists = (*document)[version];
        for (Json::ArrayIndex i = 0; lists.isArray() && i < lists.size(); ++i) {
            const auto row = ZKLumoraSupportListObject::createWithJSONArrayDic(lists[i], nullptr, {});
            (void)row->appName();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            if (const auto info = HYVideoInfo::create(text)) {
                (void)HYVideoInfo::separateContents(text);
            }
            break;
        case 1:
            readSupportList(text);
            break;
        default:
            (void)ZKLumoraSupportListHtmlParser::imageURLsOfPage(text);
            break;
    }
    return 0;
}
