#pragma once
// The storyboard "RXImagePicker": a navigation controller over the root album list, whose
// "showAllPhotos" and "showCollection" segues push the asset grid.

#include <string>

inline const std::string kRXImagePickerStoryboardName = "RXImagePicker";

// Registers the storyboard unless it already is.
void registerRXImagePickerStoryboard();
