/*
 * Turns brace-and-comma text into points, sizes and rectangles. splitWithForm checks the form and
 * yields two strings, readPair converts them to floats, and rectFromString cuts its text into two
 * pairs and reads each the same way.
 */
#include "engine/base/GeometryStrings.h"

#include "engine/base/StringUtils.h"

namespace lumo2d {

namespace {

float toFloat(const std::string& part) {
    return static_cast<float>(utils::atof(part.c_str()));
}

// The two numbers of "{a,b}", or false.
bool readPair(const std::string& text, float& first, float& second) {
    std::vector<std::string> parts;
    // On failure the outputs are left untouched, so pointFromString and sizeFromString can ignore
    // the result and return their zero start value.
    if (!splitWithForm(text, parts)) {
        return false;
    }
    first = toFloat(parts[0]);
    second = toFloat(parts[1]);
    return true;
}

}  // namespace

bool splitWithForm(const std::string& text, std::vector<std::string>& parts) {
    parts.clear();
    const size_t open = text.find('{');
    const size_t close = text.find('}');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return false;
    }
    const std::string inner = text.substr(open + 1, close - open - 1);
    // A nested brace is refused here: "{{1,2}" leaves "{1,2" as the inner text.
    if (inner.empty() || inner.find_first_of("{}") != std::string::npos) {
        return false;
    }
    size_t start = 0;
    for (;;) {
        const size_t comma = inner.find(',', start);
        parts.push_back(inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    // "{1,2,3}" gives three parts and "{1,}" gives an empty second one; both fail and leave the
    // list empty.
    if (parts.size() != 2 || parts[0].empty() || parts[1].empty()) {
        parts.clear();
        return false;
    }
    return true;
}

Vec2 pointFromString(const std::string& text) {
    Vec2 point = Vec2::ZERO;
    readPair(text, point.x, point.y);
    return point;
}

Size sizeFromString(const std::string& text) {
    Size size = Size::ZERO;
    readPair(text, size.width, size.height);
    return size;
}

Rect rectFromString(const std::string& text) {
    const size_t open = text.find('{');
    size_t close = std::string::npos;
    // The third closing brace is the one that ends the outer pair, after those of the point and
    // the size.
    for (int i = 0; i < 3; ++i) {
        close = text.find('}', close == std::string::npos ? 0 : close + 1);
        if (close == std::string::npos) {
            return Rect::ZERO;
        }
    }
    if (open == std::string::npos || close < open) {
        return Rect::ZERO;
    }
    const std::string content = text.substr(open + 1, close - open - 1);
    const size_t pointEnd = content.find('}');
    // The comma between the pairs is the first one after the point's closing brace. For
    // "{{1,2},{3,4}}" the content is "{1,2},{3,4}", the brace is at 4 and the comma at 5, so the
    // halves are "{1,2}" and "{3,4}".
    const size_t comma = pointEnd == std::string::npos ? std::string::npos : content.find(',', pointEnd);
    if (comma == std::string::npos) {
        return Rect::ZERO;
    }
    float x = 0, y = 0, width = 0, height = 0;
    if (!readPair(content.substr(0, comma), x, y) || !readPair(content.substr(comma + 1), width, height)) {
        return Rect::ZERO;
    }
    return Rect(x, y, width, height);
}

}  // namespace lumo2d
