#pragma once
// Told what a remote host's receiver sends: customer messages and the two channel texts through
// didReceiveMessage, JSON-RPC texts with the message parsed from them (null when the text does
// not parse). Calls arrive on background queues, never on the main thread.

#include <memory>
#include <string>

class ZKJSONRPCObject;
class ZKRemoteHost;

class ZKRemoteHostMessageListener {
public:
    virtual ~ZKRemoteHostMessageListener() = default;
    virtual void didReceiveMessage(const std::string& message, const std::shared_ptr<ZKRemoteHost>& remoteHost) = 0;
    virtual void didReceiveJsonrpcMessage(const std::string& /*message*/,
                                          const std::shared_ptr<ZKJSONRPCObject>& /*jsonrpcObject*/,
                                          const std::shared_ptr<ZKRemoteHost>& /*remoteHost*/) {}
};
