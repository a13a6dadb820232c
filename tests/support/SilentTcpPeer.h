#pragma once
// A TCP peer on 127.0.0.1 and a free port that accepts connections (the kernel does, from the
// backlog) and never answers: what a client's time-out is tested against.

#include <string>

class SilentTcpPeer {
public:
    SilentTcpPeer();
    ~SilentTcpPeer();
    SilentTcpPeer(const SilentTcpPeer&) = delete;
    SilentTcpPeer& operator=(const SilentTcpPeer&) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>/"
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    int m_fd = -1;
    int m_port = 0;
};
