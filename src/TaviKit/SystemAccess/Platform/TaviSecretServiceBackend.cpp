#include "TaviKit/SystemAccess/Platform/TaviSecretServiceBackend.h"

#include "TaviKit/Utilities/TaviPlatformError.h"

// GLib's headers name a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace {

const SecretSchema *schema()
{
    static const SecretSchema value = [] {
        SecretSchema s{};
        s.name = "com.brimstead.TaviKeychain";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = "service";
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        s.attributes[1].name = "account";
        s.attributes[1].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();
    return &value;
}

// The attributes of one (service, account) pair, owning their texts.
class Attributes
{
public:
    Attributes(const QString &service, const QString &account)
        : m_service(service.toUtf8())
        , m_account(account.toUtf8())
        , m_table(g_hash_table_new(g_str_hash, g_str_equal))
    {
        g_hash_table_insert(m_table, const_cast<char *>("service"), m_service.data());
        g_hash_table_insert(m_table, const_cast<char *>("account"), m_account.data());
    }
    ~Attributes() { g_hash_table_unref(m_table); }
    Attributes(const Attributes &) = delete;
    Attributes &operator=(const Attributes &) = delete;

    GHashTable *table() const { return m_table; }

private:
    QByteArray m_service;
    QByteArray m_account;
    GHashTable *m_table;
};

TaviPlatformError platformError(const GError *error)
{
    return {QString::fromUtf8(g_quark_to_string(error->domain)), error->code, QString::fromUtf8(error->message)};
}

} // namespace

QString TaviSecretServiceBackend::itemLabel(const QString &service, const QString &account)
{
    return account.isEmpty() ? service : service + QStringLiteral(" (") + account + QLatin1Char(')');
}

std::unique_ptr<TaviSecretServiceBackend> TaviSecretServiceBackend::connect()
{
    GError *error = nullptr;
    // A service of our own rather than libsecret's shared one, which stays bound to the daemon
    // it first met: after the keyring daemon restarted, its session would be gone.
    SecretService *service =
        secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!service) {
        g_clear_error(&error);
        return nullptr;
    }
    return std::unique_ptr<TaviSecretServiceBackend>(new TaviSecretServiceBackend(service));
}

TaviSecretServiceBackend::~TaviSecretServiceBackend()
{
    g_object_unref(m_service);
}

void TaviSecretServiceBackend::store(const QString &service, const QString &account, const QByteArray &secret)
{
    const Attributes attributes(service, account);
    SecretValue *value = secret_value_new(secret.constData(), secret.size(), "text/plain");
    GError *error = nullptr;
    // Replaces the item with the same attributes in place (the service's "replace"),
    // so a failed store leaves the earlier secret where it was.
    const QByteArray label = itemLabel(service, account).toUtf8();
    const gboolean stored = secret_service_store_sync(m_service, schema(), attributes.table(), SECRET_COLLECTION_DEFAULT,
                                                      label.constData(), value, nullptr, &error);
    secret_value_unref(value);
    if (!stored) {
        const TaviPlatformError failure = error ? platformError(error)
                                                : TaviPlatformError(QStringLiteral("secret-error"), 0,
                                                                    QStringLiteral("The secret could not be stored."));
        g_clear_error(&error);
        throw failure;
    }
}

std::optional<QByteArray> TaviSecretServiceBackend::lookup(const QString &service, const QString &account)
{
    const Attributes attributes(service, account);
    GError *error = nullptr;
    SecretValue *value = secret_service_lookup_sync(m_service, schema(), attributes.table(), nullptr, &error);
    g_clear_error(&error);
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar *bytes = secret_value_get(value, &length);
    QByteArray secret(bytes, qsizetype(length));
    secret_value_unref(value);
    return secret;
}

bool TaviSecretServiceBackend::contains(const QString &service, const QString &account)
{
    const Attributes attributes(service, account);
    GError *error = nullptr;
    // No unlocking and no secrets: a locked item is listed (and counted) without a prompt.
    GList *items = secret_service_search_sync(m_service, schema(), attributes.table(), SECRET_SEARCH_NONE, nullptr,
                                              &error);
    g_clear_error(&error);
    const bool found = items != nullptr;
    g_list_free_full(items, g_object_unref);
    return found;
}

void TaviSecretServiceBackend::remove(const QString &service, const QString &account)
{
    const Attributes attributes(service, account);
    GError *error = nullptr;
    secret_service_clear_sync(m_service, schema(), attributes.table(), nullptr, &error);
    g_clear_error(&error);
}

bool TaviSecretServiceBackend::defaultCollectionUnlocked()
{
    GError *error = nullptr;
    // Reads the alias and the collection's properties: nothing here unlocks or creates anything.
    SecretCollection *collection =
        secret_collection_for_alias_sync(m_service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    g_clear_error(&error);
    if (!collection)
        return false;
    const bool unlocked = !secret_collection_get_locked(collection);
    g_object_unref(collection);
    return unlocked;
}
