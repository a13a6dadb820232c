#pragma once
// The connection of a screen box's media file server: the box fetches the local file being
// played through "/LocalVideo.html?location=<path>".

#include "app/sending/ZKLocalMediaHttpConnection.h"

class ZKScreenMediaHttpConnection : public ZKLocalMediaHttpConnection {
public:
    using ZKLocalMediaHttpConnection::ZKLocalMediaHttpConnection;
};
