#pragma once
// The errors a web view reports when a load fails: the URL-loading domain's codes for network
// failures and cancelled loads, WebKit's codes for a document that a media player took over and
// for one the view cannot show; those that say the page itself has gone (its browser or its
// renderer ended); and those of a script that gave no answer.

#include "platform/foundation/Error.h"

#include <string>

namespace plat::web {

inline const std::string kURLErrorDomain = "NSURLErrorDomain";
inline const std::string kWebKitErrorDomain = "WebKitErrorDomain";
inline const std::string kWKErrorDomain = "WKErrorDomain";

constexpr long kURLErrorUnknown = -1;
constexpr long kURLErrorCancelled = -999;
constexpr long kURLErrorBadURL = -1000;
constexpr long kURLErrorTimedOut = -1001;
constexpr long kURLErrorUnsupportedURL = -1002;
constexpr long kURLErrorCannotFindHost = -1003;
constexpr long kURLErrorCannotConnectToHost = -1004;
constexpr long kURLErrorNetworkConnectionLost = -1005;
constexpr long kURLErrorNotConnectedToInternet = -1009;
constexpr long kURLErrorBadServerResponse = -1011;
constexpr long kURLErrorSecureConnectionFailed = -1200;
constexpr long kURLErrorServerCertificateUntrusted = -1202;
constexpr long kURLErrorFileDoesNotExist = -1100;
// A load handed to a plug-in (the browser's own media player).
constexpr long kWebKitErrorPlugInLoadFailed = 204;
// A response the view does not show (one a browser would save as a file).
constexpr long kWebKitErrorFrameLoadInterrupted = 102;
// A script that threw, and one that got no answer (no page, none in time, the view closed).
constexpr long kWKErrorJavaScriptExceptionOccurred = 4;
constexpr long kWKErrorUnknown = 1;

// A load cut short by stopLoading or a newer navigation.
plat::Error cancelledLoadError(const std::string& url);
plat::Error plugInHandledLoadError(const std::string& url);
// The browser showing the page ended (crashed, killed, or stopped answering).
plat::Error browserEndedLoadError(const std::string& url);
// The page's renderer ended (crashed or killed); the browser goes on.
plat::Error pageEndedLoadError(const std::string& url);
// Whether `error` says the page has gone (one of the two above), which no load of the person's asked.
bool endsPage(const plat::Error& error);
// The response is one the view does not show: a browser would have saved it.
plat::Error notShownLoadError(const std::string& url);
// Maps the browser's "net::ERR_…" text to the URL-loading domain; unknown texts give
// kURLErrorUnknown with the text in the description.
plat::Error networkLoadError(const std::string& errorText, const std::string& url);
// The page's exception text, or why no answer came.
plat::Error scriptExceptionError(const std::string& exception);
plat::Error scriptUnansweredError(const std::string& why);

}  // namespace plat::web
