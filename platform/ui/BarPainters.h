#pragma once
// What bars paint of themselves: the background and hairline of toolbars, navigation bars and
// tab bars, their items' titles and images where the bar lays them out, the navigation bar's
// title and back button, and the tab bar's titles with the selected one tinted.

#include "platform/graphics/GraphicsContext.h"

namespace plat::ui {

class NavigationBar;
class TabBar;
class Toolbar;

void paintToolbar(GraphicsContext& context, Toolbar& toolbar);
void paintNavigationBar(GraphicsContext& context, NavigationBar& bar);
void paintTabBar(GraphicsContext& context, TabBar& bar);

}  // namespace plat::ui
