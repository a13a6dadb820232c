// The control channel of a remote host as the phone reads it: over a loopback connection per
// input, the receiver's side sends the bytes in pieces (the first byte sets their size, down to
// one byte, as TCP may deliver them) and closes. The host cuts the stream into length-prefixed
// frames, parses each and tells its listener; the input is done when the close reaches the
// listener, after every frame before it.

#include "app/receivers/ZKJSONRPCObject.h"
#include "app/receivers/ZKRemoteHost.h"
#include "fuzz/LoopbackPeer.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace {

class ChannelFuzzListener : public ZKRemoteHostMessageListener {
public:
    void didReceiveMessage(const std::string& message, const std::shared_ptr<ZKRemoteHost>&) override {
        if (message == kZKRemoteHostMessageTCPDisconnected || message == kZKRemoteHostMessageTCPConnectionTimeout) {
            std::lock_guard lock(m_lock);
            ++m_closes;
            m_changed.notify_all();
        }
    }
    void didReceiveJsonrpcMessage(const std::string&, const std::shared_ptr<ZKJSONRPCObject>& object,
                                  const std::shared_ptr<ZKRemoteHost>&) override {
        if (object) {
            (void)object->description();
        }
    }
    // Waits for the close after `seen` earlier ones; false when it does not come.
    bool waitForClose(int seen) {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_closes > seen; });
    }
    int closes() {
        std::lock_guard lock(m_lock);
        return m_closes;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_closes = 0;
};

struct ChannelFuzzRig {
    ChannelFuzzRig() {
        sockaddr_in address{};
        listener = fuzzpeer::listenOnLoopback(address);
        host = ZKRemoteHost::create();
        host->setIpAddress("127.0.0.1");
        host->setRemotePort(ntohs(address.sin_port));
        host->setSendMessageViaUDP(false);
        host->setSendMessageViaTCP(true);
        messages = std::make_shared<ChannelFuzzListener>();
        host->addMessageListener(messages);
    }

    int listener = -1;
    std::shared_ptr<ZKRemoteHost> host;
    std::shared_ptr<ChannelFuzzListener> messages;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ChannelFuzzRig* rig = new ChannelFuzzRig();
    if (size == 0) {
        return 0;
    }
    const int closes = rig->messages->closes();
    rig->host->prepareSocketIfNeeded();
    const int receiver = fuzzpeer::acceptConnection(rig->listener);
    fuzzpeer::sendAll(receiver, data + 1, size - 1, size_t(data[0] % 16) + 1);
    ::close(receiver);
    if (!rig->messages->waitForClose(closes)) {
        // The host never noticed the close: it hangs on this input.
        __builtin_trap();
    }
    return 0;
}
