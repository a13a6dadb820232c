#pragma once
// A network namespace for one test (suites named ...Netns; they need root). It starts with only
// loopback up and is deleted, with every link in it, when the object goes, also when the test
// failed; namespaces left behind by a test process that died are removed by the next one made.
// Nothing here touches the host's own interfaces: links are made inside namespaces only.
//
// Sockets are made inside it from the test process by entering it on the calling thread
// (NetNamespace::Enter): a socket stays in the namespace it was made in, whichever thread uses
// it later. Programs run inside it with run().

#include "tests/support/Subprocess.h"

#include <string>
#include <vector>

namespace support {

class NetNamespace {
public:
    // Throws std::runtime_error when the namespace cannot be made.
    NetNamespace();
    ~NetNamespace();
    NetNamespace(const NetNamespace&) = delete;
    NetNamespace& operator=(const NetNamespace&) = delete;

    const std::string& name() const { return m_name; }

    // Runs `ip -n <name> args...`; throws std::runtime_error with ip's message when it fails.
    void ip(const std::vector<std::string>& args) const;
    // Runs a program inside the namespace and waits for it.
    ProcessResult run(const std::vector<std::string>& argv, const std::string& input = {}) const;

    // While alive, the calling thread is inside the namespace.
    class Enter {
    public:
        explicit Enter(const NetNamespace& space);
        ~Enter();
        Enter(const Enter&) = delete;
        Enter& operator=(const Enter&) = delete;

    private:
        int m_previous;
    };

private:
    static void removeStale();

    std::string m_name;
};

}  // namespace support
