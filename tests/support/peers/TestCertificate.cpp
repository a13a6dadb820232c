/*
 * Builds a throwaway key and self-signed certificate with OpenSSL and returns both as PEM text.
 * generate() fills in the certificate, signs it with its own key, writes each object to a memory
 * BIO and lets drain() turn that into a string.
 */
#include "tests/support/peers/TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <stdexcept>

namespace support {

namespace {

std::string drain(BIO* bio) {
    char* bytes = nullptr;
    long length = BIO_get_mem_data(bio, &bytes);
    // The bytes belong to the BIO, so they are copied before it is freed.
    std::string text(bytes, size_t(length));
    BIO_free(bio);
    return text;
}

}  // namespace

TestCertificate TestCertificate::generate(const std::string& commonName) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    if (!key || !certificate) {
        throw std::runtime_error("cannot make a test key");
    }
    // Versions count from zero: 2 means X.509 v3.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Starts a minute in the past, so a peer whose clock runs slightly behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                               -1, 0);
    // Issuer equal to subject makes it self-signed.
    X509_set_issuer_name(certificate, name);
    // Signing comes last because the signature covers all the fields set above.
    if (X509_sign(certificate, key, EVP_sha256()) == 0) {
        throw std::runtime_error("cannot sign a test certificate");
    }
    BIO* certificateBio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(certificateBio, certificate);
    BIO* keyBio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr);
    TestCertificate result{drain(certificateBio), drain(keyBio)};
    X509_free(certificate);
    EVP_PKEY_free(key);
    return result;
}

}  // namespace support
