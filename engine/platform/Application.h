#pragma once
// The game derives its application from this class; the last one constructed is the instance.
// run() calls the launch hook and, when it succeeds, starts the display link; it returns at once.
// The frame interval the director asks for goes to the display link. Language and device kind come
// from the device facts.

#include "engine/platform/ApplicationProtocol.h"

#include <cstdint>

namespace lumo2d {

enum class LanguageType : int32_t {
    ENGLISH = 0,
    CHINESE = 1,
    FRENCH = 2,
    ITALIAN = 3,
    GERMAN = 4,
    SPANISH = 5,
    DUTCH = 6,
    RUSSIAN = 7,
    KOREAN = 8,
    JAPANESE = 9,
    HUNGARIAN = 10,
    PORTUGUESE = 11,
    ARABIC = 12,
    NORWEGIAN = 13,
    POLISH = 14
};

class Application : public ApplicationProtocol {
public:
    enum class Platform : int32_t { OS_IPHONE = 4, OS_IPAD = 5 };

    Application();
    ~Application() override;

    static Application* getInstance();

    int run();
    void setAnimationInterval(double interval) override;
    virtual LanguageType getCurrentLanguage();
    // Two letters in a buffer shared by every caller, overwritten by the next call.
    virtual const char* getCurrentLanguageCode();
    virtual Platform getTargetPlatform();
    virtual void applicationScreenSizeChanged(int newWidth, int newHeight);
};

}  // namespace lumo2d
