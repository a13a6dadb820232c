#pragma once
// A server connection whose wait for the first line of each request can be changed:
// readHeaderTimeout seconds (30 at first) on plat::Clock, negative for no limit. Header lines
// longer than 8190 bytes end the connection.

#include "platform/http/HttpConnection.h"

class ZKHTTPConnection : public plat::http::HttpConnection {
public:
    ZKHTTPConnection() { setReadHeaderTimeout(kDefaultReadHeaderTimeout); }
};
