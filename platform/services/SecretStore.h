#pragma once
// Where sign-in tokens are kept: the desktop's Secret Service (libsecret, on the session bus) when
// one answers there, otherwise this process's memory only. A token is never written to a file in
// clear nor logged. Entries are found by service ("dropbox", "facebook") and account (the app key).

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace plat::services {

class SecretStore {
public:
    static SecretStore& shared();
    // Forgets the tokens kept in memory and asks again whether a Secret Service answers; with
    // allowSecretService false the store keeps to memory (tests that must not touch a keyring).
    static void resetForTesting(bool allowSecretService = false);

    SecretStore(const SecretStore&) = delete;
    SecretStore& operator=(const SecretStore&) = delete;

    // Whether tokens go to a Secret Service (decided at the first use after a reset).
    bool usesSecretService();
    // Answers whether the token was kept.
    bool store(const std::string& service, const std::string& account, const std::string& secret);
    std::optional<std::string> lookup(const std::string& service, const std::string& account);
    void clear(const std::string& service, const std::string& account);

private:
    explicit SecretStore(bool allowSecretService) : m_allowSecretService(allowSecretService) {}

    std::mutex m_mutex;  // guards everything below
    bool m_allowSecretService;
    std::optional<bool> m_secretService;  // decided on first use
    std::map<std::pair<std::string, std::string>, std::string> m_memory;
};

}  // namespace plat::services
