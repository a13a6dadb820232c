#pragma once
// A plain alert with one "OK" button: the title and the message when not null. Returns at once;
// the alert shows (through the program hooks) on the next main-queue turn and stays until the button
// is tapped.

namespace lumo2d {

void MessageBox(const char* msg, const char* title);

}  // namespace lumo2d
