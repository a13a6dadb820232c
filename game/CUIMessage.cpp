#include "game/CUIMessage.h"

CUIMessage::CUIMessage() : CUIBase("data_lumo/ui/msgbox_common.ui2") {}
