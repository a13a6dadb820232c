#pragma once
// A self-signed certificate and its key, made fresh for a test's TLS server.

#include <string>

namespace support {

struct TestCertificate {
    std::string certificatePem;
    std::string privateKeyPem;

    // An EC P-256 key and a certificate for `commonName`, valid for a day.
    static TestCertificate generate(const std::string& commonName);
};

}  // namespace support
