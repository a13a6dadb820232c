#pragma once
// A request a web view loads or is asked about: the URL text exactly as the page or the caller
// gave it. Private-scheme callbacks keep their text even when it is no well-formed URL.

#include "platform/foundation/URL.h"

#include <optional>
#include <string>

namespace plat::web {

class URLRequest {
public:
    explicit URLRequest(std::string text) : m_text(std::move(text)) {}
    static URLRequest requestWithURL(const plat::URL& url) { return URLRequest(url.absoluteString()); }

    const std::string& absoluteString() const { return m_text; }
    // Nothing when the text does not parse as a URL.
    std::optional<plat::URL> url() const { return plat::URL::parse(m_text); }

private:
    std::string m_text;
};

}  // namespace plat::web
