/*
 * Drives the openssl tool to make a self-signed authority, then server certificates signed with
 * its key. All files live in one temporary folder, so issued paths are good only while the object
 * lives. A step that fails throws, which stops the steps after it.
 */
#include "tests/support/TestAuthority.h"

#include "platform/core/ChildProcess.h"
#include "platform/foundation/Files.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace support {

TestAuthority::TestAuthority(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumora-ca-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a folder for the test authority");
    }
    m_folder = pattern;
    m_certificate = m_folder / "ca.pem";
    m_key = m_folder / "ca.key";
    // -nodes leaves the key unencrypted, so that later signing needs no passphrase.
    openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "1", "-subj",
             "/CN=" + name, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
             "keyUsage=critical,keyCertSign,cRLSign", "-keyout", m_key.string(), "-out", m_certificate.string()});
}

TestAuthority::~TestAuthority() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

TestAuthority::Issued TestAuthority::issue(const std::string& subjectAltName) {
    // The counter keeps each certificate's files apart: server1.pem, then server2.pem.
    const std::string stem = (m_folder / ("server" + std::to_string(++m_issued))).string();
    Issued issued{stem + ".pem", stem + ".key"};
    openssl({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-subj",
             "/CN=lumora test peer", "-keyout", issued.keyFile.string(), "-out", stem + ".csr"});
    // The alternative name is given at signing, through this file, because the request made above
    // does not carry it.
    const std::string extensions = stem + ".ext";
    if (!plat::files::writeFileAtomically(extensions, "subjectAltName=" + subjectAltName + "\n")) {
        throw std::runtime_error("cannot write " + extensions);
    }
    openssl({"x509", "-req", "-in", stem + ".csr", "-CA", m_certificate.string(), "-CAkey", m_key.string(),
             "-CAcreateserial", "-days", "1", "-extfile", extensions, "-out", issued.certificateFile.string()});
    return issued;
}

void TestAuthority::openssl(const std::vector<std::string>& arguments) const {
    plat::ChildProcess::Options options;
    options.arguments = {"openssl"};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.output = plat::ChildProcess::Output::Capture;
    const auto result = plat::ChildProcess::run(options);
    // The exit code alone does not decide; a tool that never started fails here too.
    if (!result.started || result.exitCode != 0) {
        throw std::runtime_error("openssl " + arguments.front() + " failed: " + result.err);
    }
}

}  // namespace support
