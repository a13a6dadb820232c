#pragma once
// What the sending web browser asks of the screen that opened it: to mark the app's state on the
// TV (the main screen sends its remote key). The main screen implements it through ZKStreamScreen.

#include "app/shell/ZKStreamScreen.h"

using ZKStreamViewControllerMediaPlayerDelegate = ZKStreamScreenDelegate;
