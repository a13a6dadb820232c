#pragma once
// The view tree, controllers, alerts and the application live on the main thread. Their
// operations call requireMainThread() first: a call from another thread is a programming error.

namespace plat::ui {

void requireMainThread(const char* operation);

}  // namespace plat::ui
