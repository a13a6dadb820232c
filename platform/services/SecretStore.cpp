/*
 * Keeps secrets under a (service, account) pair in one of two places, chosen once per store by
 * asking the session bus. Each operation first calls usesSecretService() and then goes either to
 * libsecret or to the map under m_mutex. The libsecret calls are synchronous and may block the
 * calling thread. Failures there are logged with the service's name and libsecret's message,
 * without the secret.
 */
#include "platform/services/SecretStore.h"

#include "platform/foundation/Log.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace plat::services {

namespace {

// The entry with the null name ends the attribute list. The schema's name and attributes take part
// in finding an entry, so changing them would leave secrets stored earlier out of reach.
const SecretSchema* tokenSchema() {
    static const SecretSchema schema = {"org.lumora.Token",
                                        SECRET_SCHEMA_NONE,
                                        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

// Held by pointer so that resetForTesting() can replace the store; use it only with
// instanceMutex() held.
std::unique_ptr<SecretStore>& instance() {
    static std::unique_ptr<SecretStore> store;
    return store;
}

std::mutex& instanceMutex() {
    static std::mutex mutex;
    return mutex;
}

// Takes over the reply and releases it; a failed call's null reads as false. The variable must be
// a gboolean, which is an int, since GLib writes that many bytes for "b".
bool isTrue(GVariant* reply) {
    if (!reply) {
        return false;
    }
    gboolean answer = FALSE;
    g_variant_get(reply, "(b)", &answer);
    g_variant_unref(reply);
    return answer;
}

// Whether a session bus exists and someone owns, or D-Bus can start, the Secret Service there. No
// bus address means no bus: GIO would otherwise try to start one.
bool secretServiceAnswers() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    // The error_code form keeps exists() from throwing when the path cannot be examined.
    bool hasBus = (address && *address) || (runtime && std::filesystem::exists(std::string(runtime) + "/bus", error));
    if (!hasBus) {
        return false;
    }
    GError* failure = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
    if (!bus) {
        g_clear_error(&failure);
        return false;
    }
    // Both methods asked this way would take one name and answer one boolean. The call consumes
    // the floating argument, so it needs no unref, and gives up after 2000 ms.
    auto ask = [&](const char* method) {
        return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                           method, g_variant_new("(s)", "org.freedesktop.secrets"),
                                           G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    };
    // A service that is not running yet may still be one that D-Bus starts on demand, so the
    // activatable names are looked through before saying no.
    bool answers = isTrue(ask("NameHasOwner"));
    if (!answers) {
        GVariant* names = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListActivatableNames",
            nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
        if (names) {
            GVariantIter* iter = nullptr;
            const char* name = nullptr;
            g_variant_get(names, "(as)", &iter);
            // "&s" lends a pointer into the list instead of copying, so the list may be released
            // only after the loop.
            while (g_variant_iter_loop(iter, "&s", &name)) {
                answers = answers || std::string(name) == "org.freedesktop.secrets";
            }
            g_variant_iter_free(iter);
            g_variant_unref(names);
        }
    }
    // The session connection is shared within the process; this gives up only the reference taken
    // above.
    g_object_unref(bus);
    return answers;
}

}  // namespace

SecretStore& SecretStore::shared() {
    std::lock_guard lock(instanceMutex());
    auto& store = instance();
    if (!store) {
        store.reset(new SecretStore(true));
    }
    return *store;
}

// The old store is destroyed here, so a reference got from shared() earlier must not be used
// afterwards.
void SecretStore::resetForTesting(bool allowSecretService) {
    std::lock_guard lock(instanceMutex());
    instance().reset(new SecretStore(allowSecretService));
}

// Takes m_mutex itself, and std::mutex is not recursive, so callers must lock only after this
// returns. The first call holds the lock during the bus queries and other threads wait for it. The
// answer then stays, even if a service starts or goes away later.
bool SecretStore::usesSecretService() {
    std::lock_guard lock(m_mutex);
    if (!m_secretService) {
        m_secretService = m_allowSecretService && secretServiceAnswers();
    }
    return *m_secretService;
}

bool SecretStore::store(const std::string& service, const std::string& account, const std::string& secret) {
    if (!usesSecretService()) {
        std::lock_guard lock(m_mutex);
        m_memory[{service, account}] = secret;
        return true;
    }
    GError* error = nullptr;
    std::string label = "Lumora " + service + " sign-in";
    // The attributes are name and value pairs ended by a null pointer; without that end libsecret
    // would read past the arguments. Storing the same pair again replaces its secret.
    bool stored =
        secret_password_store_sync(tokenSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
                                   &error, "service", service.c_str(), "account", account.c_str(), nullptr);
    if (error) {
        plat::log("Secret Service: cannot keep the " + service + " sign-in: " + error->message);
        g_clear_error(&error);
    }
    return stored;
}

std::optional<std::string> SecretStore::lookup(const std::string& service, const std::string& account) {
    if (!usesSecretService()) {
        std::lock_guard lock(m_mutex);
        auto found = m_memory.find({service, account});
        return found == m_memory.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(tokenSchema(), nullptr, &error, "service", service.c_str(), "account",
                                                account.c_str(), nullptr);
    if (error) {
        plat::log("Secret Service: cannot read the " + service + " sign-in: " + error->message);
        g_clear_error(&error);
    }
    // Null without an error means there is no such entry; after an error it is null as well, so
    // the caller cannot tell the two apart except by the log.
    if (!secret) {
        return std::nullopt;
    }
    // Copied before libsecret's own buffer is wiped and freed.
    std::string value(secret);
    secret_password_free(secret);
    return value;
}

void SecretStore::clear(const std::string& service, const std::string& account) {
    if (!usesSecretService()) {
        std::lock_guard lock(m_mutex);
        m_memory.erase({service, account});
        return;
    }
    GError* error = nullptr;
    secret_password_clear_sync(tokenSchema(), nullptr, &error, "service", service.c_str(), "account", account.c_str(),
                               nullptr);
    if (error) {
        plat::log("Secret Service: cannot remove the " + service + " sign-in: " + error->message);
        g_clear_error(&error);
    }
}

}  // namespace plat::services
