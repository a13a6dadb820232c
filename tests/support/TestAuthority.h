#pragma once
// A certificate authority made for one test with the openssl tool, in a folder of its own that
// goes with the object, and the server certificates it signs.

#include <filesystem>
#include <string>
#include <vector>

namespace support {

class TestAuthority {
public:
    struct Issued {
        std::filesystem::path certificateFile;
        std::filesystem::path keyFile;
    };

    // Throws std::runtime_error when openssl fails.
    explicit TestAuthority(const std::string& name = "Lumora Test CA");
    ~TestAuthority();
    TestAuthority(const TestAuthority&) = delete;
    TestAuthority& operator=(const TestAuthority&) = delete;

    // The authority's certificate, PEM: what a client is told to trust.
    const std::filesystem::path& certificateFile() const { return m_certificate; }
    // A server certificate for the address (IP:127.0.0.1 by default), signed by this authority.
    Issued issue(const std::string& subjectAltName = "IP:127.0.0.1");

private:
    void openssl(const std::vector<std::string>& arguments) const;

    std::filesystem::path m_folder;
    std::filesystem::path m_certificate;
    std::filesystem::path m_key;
    int m_issued = 0;
};

}  // namespace support
