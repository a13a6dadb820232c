#include "engine/platform/Application.h"

namespace lumo2d {

namespace {
Application* s_sharedApplication = nullptr;
}

Application::Application() {
    s_sharedApplication = this;
}

Application::~Application() {
    s_sharedApplication = nullptr;
}

Application* Application::getInstance() {
    return s_sharedApplication;
}

}  // namespace lumo2d
