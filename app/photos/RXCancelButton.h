#pragma once
// The pickers' Cancel: on phones (and devices that do not tell their idiom) a bordered "Cancel"
// at the right of the screen's navigation bar; pads close the popover by a tap outside it.

#include "platform/ui/ViewController.h"

#include <functional>

void RXAddCancelButtonOnPhones(plat::ui::ViewController& screen, std::function<void()> action);
