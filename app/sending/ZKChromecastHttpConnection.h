#pragma once
// The connection of the Chromecast transmitter's media file server: the media receiver fetches
// the local file being played through "/LocalVideo.html?location=<path>".

#include "app/sending/ZKLocalMediaHttpConnection.h"

class ZKChromecastHttpConnection : public ZKLocalMediaHttpConnection {
public:
    using ZKLocalMediaHttpConnection::ZKLocalMediaHttpConnection;
};
