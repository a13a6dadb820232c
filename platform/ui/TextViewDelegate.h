#pragma once
// What a text view asks and tells its delegate. Ranges are in UTF-16 units.

#include "platform/ui/TextRange.h"

#include <string>

namespace plat::ui {

class TextView;

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    // textView:shouldChangeTextInRange:replacementText:
    virtual bool textView(TextView&, Range, const std::string&) { return true; }
    virtual void textViewDidChange(TextView&) {}
};

}  // namespace plat::ui
