/*
 * Keeps the process-wide application pointer, starts the main loop through the shared
 * LMDirectorCaller and turns device facts into engine values. Both language queries start from the
 * same locale component; the enum form then searches one table and reads a second at the same
 * index. Nothing here creates the instance, so getInstance() gives null until a derived
 * application is constructed.
 */
#include "engine/platform/Application.h"

#include "engine/platform/LMDirectorCaller.h"
#include "platform/foundation/DeviceInfo.h"

#include <array>
#include <string>

namespace lumo2d {

namespace {

Application* s_sharedApplication = nullptr;

// Parallel to kLanguages, so both must change together: "it" is found at index 3, which there
// holds ITALIAN.
constexpr std::array<const char*, 15> kLanguageCodes = {"zh", "en", "fr", "it", "de", "es", "nl", "ru",
                                                        "ko", "ja", "hu", "pt", "ar", "nb", "pl"};
constexpr std::array<LanguageType, 15> kLanguages = {
    LanguageType::CHINESE, LanguageType::ENGLISH,   LanguageType::FRENCH,    LanguageType::ITALIAN,
    LanguageType::GERMAN,  LanguageType::SPANISH,   LanguageType::DUTCH,     LanguageType::RUSSIAN,
    LanguageType::KOREAN,  LanguageType::JAPANESE,  LanguageType::HUNGARIAN, LanguageType::PORTUGUESE,
    LanguageType::ARABIC,  LanguageType::NORWEGIAN, LanguageType::POLISH};

// The language component of the first preferred locale ("zh_TW.UTF-8" and "zh-Hans" give "zh");
// English when none is named.
std::string languageCode() {
    std::string locale = plat::DeviceInfo::shared().language();
    // Without a separator this is npos and substr() keeps the whole string, so "fr" stays "fr".
    const auto end = locale.find_first_of("-_.@");
    std::string code = locale.substr(0, end);
    return code.empty() ? "en" : code;
}

}  // namespace

Application::Application() {
    s_sharedApplication = this;
}

Application::~Application() {
    s_sharedApplication = nullptr;
}

Application* Application::getInstance() {
    return s_sharedApplication;
}

int Application::run() {
    // When the hook returns false the loop is not started, yet run() still returns 0.
    if (applicationDidFinishLaunching()) {
        LMDirectorCaller::sharedDirectorCaller()->startMainLoop();
    }
    return 0;
}

void Application::setAnimationInterval(double interval) {
    LMDirectorCaller::sharedDirectorCaller()->setAnimationInterval(interval);
}

LanguageType Application::getCurrentLanguage() {
    const std::string code = languageCode();
    for (size_t i = 0; i < kLanguageCodes.size(); ++i) {
        if (code == kLanguageCodes[i]) {
            return kLanguages[i];
        }
    }
    // A language outside the table counts as English here, while getCurrentLanguageCode() still
    // gives its own letters.
    return LanguageType::ENGLISH;
}

const char* Application::getCurrentLanguageCode() {
    static char code[3] = {0, 0, 0};
    const std::string language = languageCode();
    // Longer codes are cut to two letters: "yue" gives "yu".
    code[0] = language.size() > 0 ? language[0] : '\0';
    code[1] = language.size() > 1 ? language[1] : '\0';
    code[2] = '\0';
    return code;
}

Application::Platform Application::getTargetPlatform() {
    return plat::DeviceInfo::shared().idiom() == plat::UserInterfaceIdiom::pad ? Platform::OS_IPAD
                                                                               : Platform::OS_IPHONE;
}

void Application::applicationScreenSizeChanged(int, int) {}

}  // namespace lumo2d
