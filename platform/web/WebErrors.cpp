/*
 * Builds the error values a web view reports, each through one helper that fills in domain, code,
 * description and, when known, the failing address. Browser failure texts are matched by prefix
 * against a fixed table, and a text that matches no entry becomes an unknown error quoting it.
 * Errors meaning that the page itself has gone carry an extra mark in their user info, which
 * endsPage reads back. The functions share no changing state.
 */
#include "platform/web/WebErrors.h"

#include "platform/foundation/Localized.h"

#include <string_view>

namespace plat::web {

namespace {

// One row of the table: a browser text starting with prefix gives code and description. The
// description stays plain English here and is localized when an error is made from it, so its
// wording is also what localized() is asked for.
struct Mapping {
    std::string_view prefix;
    long code;
    const char* description;
};

// Checked in order; a prefix covers a family ("net::ERR_CERT_" for every certificate error).
constexpr Mapping kMappings[] = {
    {"net::ERR_ABORTED", kURLErrorCancelled, "cancelled"},
    {"net::ERR_NAME_NOT_RESOLVED", kURLErrorCannotFindHost, "A server with the specified hostname could not be found."},
    {"net::ERR_NAME_RESOLUTION_FAILED", kURLErrorCannotFindHost,
     "A server with the specified hostname could not be found."},
    {"net::ERR_CONNECTION_REFUSED", kURLErrorCannotConnectToHost, "Could not connect to the server."},
    {"net::ERR_ADDRESS_UNREACHABLE", kURLErrorCannotConnectToHost, "Could not connect to the server."},
    {"net::ERR_CONNECTION_FAILED", kURLErrorCannotConnectToHost, "Could not connect to the server."},
    {"net::ERR_TIMED_OUT", kURLErrorTimedOut, "The request timed out."},
    {"net::ERR_CONNECTION_TIMED_OUT", kURLErrorTimedOut, "The request timed out."},
    {"net::ERR_CONNECTION_RESET", kURLErrorNetworkConnectionLost, "The network connection was lost."},
    {"net::ERR_CONNECTION_CLOSED", kURLErrorNetworkConnectionLost, "The network connection was lost."},
    {"net::ERR_EMPTY_RESPONSE", kURLErrorNetworkConnectionLost, "The network connection was lost."},
    {"net::ERR_INTERNET_DISCONNECTED", kURLErrorNotConnectedToInternet,
     "The Internet connection appears to be offline."},
    {"net::ERR_NETWORK_CHANGED", kURLErrorNetworkConnectionLost, "The network connection was lost."},
    {"net::ERR_CERT_", kURLErrorServerCertificateUntrusted, "The certificate for this server is invalid."},
    {"net::ERR_SSL_", kURLErrorSecureConnectionFailed, "A TLS error caused the secure connection to fail."},
    {"net::ERR_INVALID_URL", kURLErrorBadURL, "unsupported URL"},
    {"net::ERR_UNKNOWN_URL_SCHEME", kURLErrorUnsupportedURL, "unsupported URL"},
    {"net::ERR_DISALLOWED_URL_SCHEME", kURLErrorUnsupportedURL, "unsupported URL"},
    {"net::ERR_FILE_NOT_FOUND", kURLErrorFileDoesNotExist, "The requested URL was not found on this server."},
    {"net::ERR_INVALID_RESPONSE", kURLErrorBadServerResponse, "The server returned a bad response."},
    {"net::ERR_INVALID_HTTP_RESPONSE", kURLErrorBadServerResponse, "The server returned a bad response."},
};

// Marks an error as the end of the page. The code cannot tell this, because -1005 also stands for
// a dropped connection such as "net::ERR_CONNECTION_RESET".
constexpr const char* kPageEndedKey = "LumoraPageEndedKey";

// The user info starts as an empty object, so callers can add keys to the result. An empty url
// leaves the address key out instead of storing an empty string.
plat::Error make(const std::string& domain, long code, const std::string& description, const std::string& url) {
    plat::Error error{domain, code, description, plat::Value(Json::objectValue)};
    if (!url.empty()) {
        error.userInfo["NSErrorFailingURLStringKey"] = url;
    }
    return error;
}

}  // namespace

plat::Error cancelledLoadError(const std::string& url) {
    return make(kURLErrorDomain, kURLErrorCancelled, plat::localized("cancelled"), url);
}

plat::Error plugInHandledLoadError(const std::string& url) {
    return make(kWebKitErrorDomain, kWebKitErrorPlugInLoadFailed, plat::localized("Plug-in handled load"), url);
}

plat::Error browserEndedLoadError(const std::string& url) {
    plat::Error error = make(kURLErrorDomain, kURLErrorNetworkConnectionLost,
                             plat::localized("The web browser stopped. Open the page again."), url);
    error.userInfo[kPageEndedKey] = true;
    return error;
}

plat::Error pageEndedLoadError(const std::string& url) {
    plat::Error error =
        make(kURLErrorDomain, kURLErrorNetworkConnectionLost, plat::localized("The page stopped. Open it again."), url);
    error.userInfo[kPageEndedKey] = true;
    return error;
}

// The isObject test comes first because looking up a key needs an object, and an error made
// elsewhere may carry something else. A missing mark counts as false.
bool endsPage(const plat::Error& error) {
    return error.userInfo.isObject() && error.userInfo.get(kPageEndedKey, false).asBool();
}

plat::Error notShownLoadError(const std::string& url) {
    return make(kWebKitErrorDomain, kWebKitErrorFrameLoadInterrupted,
                plat::localized("This page cannot be shown here."), url);
}

// The first matching row wins, so a broader prefix added later must stand after the narrower ones
// it covers. For example, "net::ERR_CERT_DATE_INVALID" matches "net::ERR_CERT_" and gives -1202,
// while "net::ERR_FAILED" matches no row and gives -1 with "(net::ERR_FAILED)" after the localized
// sentence.
plat::Error networkLoadError(const std::string& errorText, const std::string& url) {
    for (const auto& mapping : kMappings) {
        if (std::string_view(errorText).substr(0, mapping.prefix.size()) == mapping.prefix) {
            return make(kURLErrorDomain, mapping.code, plat::localized(mapping.description), url);
        }
    }
    return make(kURLErrorDomain, kURLErrorUnknown,
                plat::localized("The page could not be loaded.") + " (" + errorText + ")", url);
}

// The exception text is passed on as it came, not localized, and no address is attached.
plat::Error scriptExceptionError(const std::string& exception) {
    return make(kWKErrorDomain, kWKErrorJavaScriptExceptionOccurred, exception, "");
}

plat::Error scriptUnansweredError(const std::string& why) {
    return make(kWKErrorDomain, kWKErrorUnknown, why, "");
}

}  // namespace plat::web
