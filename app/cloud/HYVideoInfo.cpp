/*
 * Builds the tree by recursion: create() makes a node, initWithString() cuts its text, and
 * addChildInfosFromStrings() calls create() again for each piece. A piece is shorter than the text
 * it was cut from, so the recursion ends.
 */
#include "app/cloud/HYVideoInfo.h"

#include "platform/foundation/URL.h"

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t at = 0;
    while (true) {
        size_t next = text.find(separator, at);
        // An empty text gives one empty piece, and "a," gives "a" and an empty piece, so the
        // result always holds at least one.
        pieces.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) {
            return pieces;
        }
        at = next + 1;
    }
}

}  // namespace

std::shared_ptr<HYVideoInfo> HYVideoInfo::create(const std::string& text) {
    std::shared_ptr<HYVideoInfo> info(new HYVideoInfo());
    info->initWithString(text);
    return info;
}

std::vector<std::string> HYVideoInfo::separateContents(const std::string& text) {
    auto pieces = split(text, ',');
    return pieces.size() == 1 ? split(text, '&') : pieces;
}

void HYVideoInfo::addChildInfosFromStrings(const std::vector<std::string>& texts) {
    m_children.clear();
    for (const auto& text : texts) {
        m_children.push_back(create(text));
    }
}

std::shared_ptr<HYVideoInfo> HYVideoInfo::childWithName(const std::string& name) const {
    for (const auto& child : m_children) {
        if (child->m_name == name) {
            return child;
        }
    }
    return nullptr;
}

void HYVideoInfo::initWithString(const std::string& text) {
    auto pieces = separateContents(text);
    if (pieces.size() >= 2) {
        addChildInfosFromStrings(pieces);
        // A list node has no name and keeps its text undecoded; decoding waits for the single
        // fields, so an escaped "," or "&" does not cut here.
        m_value = text;
    } else {
        auto pair = split(text, '=');
        if (pair.size() == 2) {
            m_name = plat::URL::percentDecode(pair[0]);
            m_value = plat::URL::percentDecode(pair[1]);
        } else {
            m_value = plat::URL::percentDecode(text);
        }
        if (m_value) {
            // The text "x=a%2Cb" has the decoded value "a,b", which is cut again into the children
            // "a" and "b".
            auto inner = separateContents(*m_value);
            if (inner.size() >= 2) {
                addChildInfosFromStrings(inner);
            }
        }
    }
    m_isLeaf = m_children.empty();
    m_childCount = m_children.size();
}
