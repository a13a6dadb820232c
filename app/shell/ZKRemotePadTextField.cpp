/*
 * Turns forward delete into deleteBackward() and drops the other edit keys by not calling the
 * base.
 */
#include "app/shell/ZKRemotePadTextField.h"

void ZKRemotePadTextField::editKey(EditKey key) {
    if (key == EditKey::deleteForward) {
        deleteBackward();
    }
}
