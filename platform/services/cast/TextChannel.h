/*
 * Passes the text received on one namespace to a delegate that is held weakly, so a channel does
 * not keep its delegate alive.
 */
#pragma once
// A channel for text messages on an application's own namespace.

#include "platform/services/cast/CastChannel.h"

#include <memory>

namespace plat::cast {

class TextChannel;

class TextChannelDelegate {
public:
    virtual ~TextChannelDelegate() = default;
    virtual void textChannelDidReceiveMessage(TextChannel& channel, const std::string& message) = 0;
};

class TextChannel : public CastChannel {
public:
    explicit TextChannel(std::string nameSpace, std::weak_ptr<TextChannelDelegate> delegate = {})
        : CastChannel(std::move(nameSpace)), m_delegate(std::move(delegate)) {}

    void didReceiveTextMessage(const std::string& message) override {
        // The lock keeps the delegate alive during the call; with no delegate, or one already
        // destroyed, the message is dropped.
        if (auto delegate = m_delegate.lock()) {
            delegate->textChannelDidReceiveMessage(*this, message);
        }
    }

private:
    std::weak_ptr<TextChannelDelegate> m_delegate;
};

}  // namespace plat::cast
