// GIO names a member "signals", which Qt's headers define as a macro: undefined here, also when
// Qt's headers came first (a unity build).
#define G_SETTINGS_ENABLE_BACKEND
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#pragma pop_macro("signals")

#include "QuillonCore/Platform/TorGnomeProxySettings.h"

#include <QStandardPaths>

#include <array>
#include <optional>
#include <vector>

namespace {

using Kind = TorGnomeProxyState::Kind;

// Every error in this file leaves as a thrown Failure, so read and write report problems only
// through its kind and message.
[[noreturn]] void fail(TorGnomeProxySettings::FailureKind kind, const QString &message)
{
    throw TorGnomeProxySettings::Failure(kind, message);
}

QString schemaOf(std::optional<Kind> kind)
{
    return kind ? TorGnomeProxySettings::schemaId + QLatin1Char('.') + TorGnomeProxyState::kindName(*kind)
                : TorGnomeProxySettings::schemaId;
}

// The schemas, the base one first, then one per kind.
constexpr int kSchemaCount = 5;
// Index 0 stands for the base schema and 1 to 4 for kinds[0] to kinds[3]; Session::settings maps
// back with int(kind) + 1.
std::optional<Kind> kindAt(int index)
{
    return index == 0 ? std::nullopt : std::optional<Kind>(TorGnomeProxyState::kinds[index - 1]);
}

QString printed(GVariant *value)
{
    // g_variant_ref_sink takes over the caller's floating value, so the unref frees it. Printing
    // with FALSE leaves out type annotations, so a string prints in quotes, as 'manual'.
    g_variant_ref_sink(value);
    gchar *text = g_variant_print(value, FALSE);
    const QString result = QString::fromUtf8(text);
    g_free(text);
    g_variant_unref(value);
    return result;
}

QString quoted(const QString &text)
{
    return printed(g_variant_new_string(text.toUtf8().constData()));
}

QString quoted(const QStringList &list)
{
    QList<QByteArray> bytes;
    std::vector<const gchar *> pointers;
    for (const QString &s : list)
        bytes.append(s.toUtf8());
    for (const QByteArray &b : std::as_const(bytes))
        pointers.push_back(b.constData());
    // The strv here gets an explicit length, so no terminating null is pushed; bytes outlives
    // pointers for the whole call.
    return printed(g_variant_new_strv(pointers.data(), gssize(pointers.size())));
}

// The settings of one call: its backend and the five schemas' GSettings, made under a main
// context of the call's own (pushed as the thread's default for its duration) so that nothing
// the settings schedule reaches another thread's loop; the context is emptied at the end.
class Session
{
public:
    // Each schema is looked up recursively in the default source and must hold the keys this code
    // reads: mode and ignore-hosts for the base, host and port for each kind. A missing schema or
    // key fails with unavailable.
    Session()
    {
        GSettingsSchemaSource *source = g_settings_schema_source_get_default();
        for (int i = 0; i < kSchemaCount; ++i) {
            GSettingsSchema *schema = source ? g_settings_schema_source_lookup(source, schemaOf(kindAt(i)).toUtf8().constData(), TRUE)
                                             : nullptr;
            const bool complete = schema
                && (i == 0 ? g_settings_schema_has_key(schema, "mode") && g_settings_schema_has_key(schema, "ignore-hosts")
                           : g_settings_schema_has_key(schema, "host") && g_settings_schema_has_key(schema, "port"));
            if (!complete) {
                if (schema)
                    g_settings_schema_unref(schema);
                // release() runs before each throw because a constructor that throws never reaches
                // ~Session.
                release();
                fail(TorGnomeProxySettings::FailureKind::unavailable,
                     QStringLiteral("GNOME proxy settings are not available (schema %1 is not installed)").arg(schemaOf(kindAt(i))));
            }
            m_schemas[size_t(i)] = schema;
        }
        // The default backend is made once per process, outside the call's context.
        m_usesDefault = qgetenv("GSETTINGS_BACKEND") != "keyfile";
        if (qgetenv("GSETTINGS_BACKEND") == "memory") {
            release();
            fail(TorGnomeProxySettings::FailureKind::unavailable,
                 QStringLiteral("no GNOME settings backend is available (GSettings would keep the proxy settings only in memory)"));
        }
        if (m_usesDefault) {
            m_backend = g_settings_backend_get_default();
            const QByteArray type = G_OBJECT_TYPE_NAME(m_backend);
            if (type == "GMemorySettingsBackend") {
                release();
                fail(TorGnomeProxySettings::FailureKind::unavailable,
                     QStringLiteral("no GNOME settings backend is available (GSettings would keep the proxy settings only in memory)"));
            }
            // A keyfile backend picked by GIO is dropped, and a fresh one is made below inside the
            // call's context.
            if (type == "GKeyfileSettingsBackend") {
                g_object_unref(m_backend);
                m_backend = nullptr;
                m_usesDefault = false;
            }
        }
        // The context becomes the thread default before the keyfile backend and the GSettings
        // below are created, so they are made under it as the class requires.
        m_context = g_main_context_new();
        g_main_context_push_thread_default(m_context);
        if (!m_backend) {
            // A keyfile backend reads its file once and learns of other writers only through a
            // file monitor on a running main loop: a new one reads what is stored now.
            const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                + QStringLiteral("/glib-2.0/settings/keyfile");
            // The keyfile sits under the user's generic config folder, with root path "/" and no
            // root group.
            m_backend = g_keyfile_settings_backend_new(file.toUtf8().constData(), "/", nullptr);
        }
        for (int i = 0; i < kSchemaCount; ++i)
            m_settings[size_t(i)] = g_settings_new_full(m_schemas[size_t(i)], m_backend, nullptr);
    }

    ~Session() { release(); }

    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    bool usesDefaultBackend() const { return m_usesDefault; }
    GSettings *settings(std::optional<Kind> kind) const
    {
        // Index 0 is the base schema and a kind takes int(kind) + 1, matching kindAt while kinds
        // lists the enum values in order.
        return m_settings[kind ? size_t(int(*kind) + 1) : 0];
    }

    TorGnomeProxyState read() const
    {
        TorGnomeProxyState state;
        // The caller owns the strings from g_settings_get_string and get_strv, so each is freed
        // after it is copied into a QString.
        gchar *mode = g_settings_get_string(settings(std::nullopt), "mode");
        state.mode = QString::fromUtf8(mode);
        g_free(mode);
        gchar **hosts = g_settings_get_strv(settings(std::nullopt), "ignore-hosts");
        for (gchar **h = hosts; h && *h; ++h)
            state.ignoreHosts << QString::fromUtf8(*h);
        g_strfreev(hosts);
        for (Kind kind : TorGnomeProxyState::kinds) {
            gchar *host = g_settings_get_string(settings(kind), "host");
            state.endpoint(kind) = {QString::fromUtf8(host), g_settings_get_int(settings(kind), "port")};
            g_free(host);
        }
        return state;
    }

private:
    // GSettings go first, then schemas and the backend they use. The context then runs until
    // nothing is pending, so callbacks they queued finish before it is popped. Every pointer is
    // reset, so a second call does nothing.
    void release()
    {
        for (GSettings *&s : m_settings) {
            if (s)
                g_object_unref(s);
            s = nullptr;
        }
        for (GSettingsSchema *&s : m_schemas) {
            if (s)
                g_settings_schema_unref(s);
            s = nullptr;
        }
        if (m_backend)
            g_object_unref(m_backend);
        m_backend = nullptr;
        if (m_context) {
            while (g_main_context_iteration(m_context, FALSE)) {
            }
            g_main_context_pop_thread_default(m_context);
            g_main_context_unref(m_context);
            m_context = nullptr;
        }
    }

    std::array<GSettingsSchema *, kSchemaCount> m_schemas{};
    std::array<GSettings *, kSchemaCount> m_settings{};
    GSettingsBackend *m_backend = nullptr;
    GMainContext *m_context = nullptr;
    bool m_usesDefault = false;
};

// A key the backend reports as not writable fails with notStored before any value is set.
void requireWritable(GSettings *settings, std::optional<Kind> kind, const char *key)
{
    if (!g_settings_is_writable(settings, key))
        fail(TorGnomeProxySettings::FailureKind::notStored,
             QStringLiteral("the GNOME setting %1 %2 is locked and cannot be changed").arg(schemaOf(kind), QLatin1String(key)));
}

// The first key whose stored value differs from the wanted one, described for a message.
QString firstDifference(const TorGnomeProxyState &wanted, const TorGnomeProxyState &stored)
{
    // Example message: org.gnome.system.proxy mode to 'manual' (it still reads 'none'). Keys are
    // checked in write order: mode, ignore-hosts, then each kind's host and port.
    const auto describe = [](std::optional<Kind> kind, const char *key, const QString &to, const QString &now) {
        return QStringLiteral("%1 %2 to %3 (it still reads %4)").arg(schemaOf(kind), QLatin1String(key), to, now);
    };
    if (wanted.mode != stored.mode)
        return describe(std::nullopt, "mode", quoted(wanted.mode), quoted(stored.mode));
    if (wanted.ignoreHosts != stored.ignoreHosts)
        return describe(std::nullopt, "ignore-hosts", quoted(wanted.ignoreHosts), quoted(stored.ignoreHosts));
    for (Kind kind : TorGnomeProxyState::kinds) {
        const auto &w = wanted.endpoint(kind);
        const auto &s = stored.endpoint(kind);
        if (w.host != s.host)
            return describe(kind, "host", quoted(w.host), quoted(s.host));
        if (w.port != s.port)
            return describe(kind, "port", QString::number(w.port), QString::number(s.port));
    }
    // None of the compared keys differ.
    return {};
}

} // namespace

const QString TorGnomeProxySettings::schemaId = QStringLiteral("org.gnome.system.proxy");

// toStdString converts to UTF-8, so what() returns the message as UTF-8 text.
TorGnomeProxySettings::Failure::Failure(FailureKind kind, const QString &message)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
{
}

// Gives the GVariant text form of a string that the failure messages use.
QString TorGnomeProxySettings::printed(const QString &text)
{
    return quoted(text);
}

// Only the base schema is checked, so true does not promise that Session will find every per-kind
// schema and key.
bool TorGnomeProxySettings::isInstalled()
{
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    if (!source)
        return false;
    GSettingsSchema *schema = g_settings_schema_source_lookup(source, schemaId.toUtf8().constData(), TRUE);
    if (!schema)
        return false;
    g_settings_schema_unref(schema);
    return true;
}

TorGnomeProxyState TorGnomeProxySettings::read()
{
    // Each read builds a new Session, so it sees what the backend stores now; a keyfile backend
    // reads its file afresh.
    const Session session;
    return session.read();
}

void TorGnomeProxySettings::write(const TorGnomeProxyState &target)
{
    // The inner block ends the Session, applying its changes and emptying its context, before the
    // sync and the read-back, which builds its own Session.
    bool usedDefault = false;
    {
        const Session session;
        usedDefault = session.usesDefaultBackend();
        const TorGnomeProxyState current = session.read();

        // Which schemas change, and their keys in delayed-apply mode.
        std::array<bool, kSchemaCount> changed{};
        GSettings *base = session.settings(std::nullopt);
        // Only a schema with a changed key enters delayed-apply mode, so untouched schemas are
        // never written, and only keys that differ are set.
        if (target.mode != current.mode || target.ignoreHosts != current.ignoreHosts) {
            changed[0] = true;
            // In delayed mode, set calls gather in the GSettings object until g_settings_apply, so
            // a schema's keys land together.
            g_settings_delay(base);
            if (target.mode != current.mode) {
                // A throw here or below comes before any apply, so the Session discards the
                // pending changes and nothing from this call is stored.
                requireWritable(base, std::nullopt, "mode");
                g_settings_set_string(base, "mode", target.mode.toUtf8().constData());
            }
            if (target.ignoreHosts != current.ignoreHosts) {
                requireWritable(base, std::nullopt, "ignore-hosts");
                QList<QByteArray> bytes;
                std::vector<const gchar *> pointers;
                for (const QString &h : target.ignoreHosts)
                    bytes.append(h.toUtf8());
                for (const QByteArray &b : std::as_const(bytes))
                    pointers.push_back(b.constData());
                // g_settings_set_strv expects a null-terminated array, unlike the explicit length
                // quoted() passes.
                pointers.push_back(nullptr);
                g_settings_set_strv(base, "ignore-hosts", pointers.data());
            }
        }
        for (Kind kind : TorGnomeProxyState::kinds) {
            const auto &want = target.endpoint(kind);
            const auto &have = current.endpoint(kind);
            if (want == have)
                continue;
            GSettings *s = session.settings(kind);
            changed[size_t(int(kind) + 1)] = true;
            g_settings_delay(s);
            if (want.host != have.host) {
                requireWritable(s, kind, "host");
                g_settings_set_string(s, "host", want.host.toUtf8().constData());
            }
            if (want.port != have.port) {
                requireWritable(s, kind, "port");
                // Returns false when the key's schema refuses the value, for example one outside
                // its range.
                if (!g_settings_set_int(s, "port", want.port))
                    fail(FailureKind::notStored, QStringLiteral("the GNOME settings refused %1 port %2")
                                                     .arg(schemaOf(kind))
                                                     .arg(want.port));
            }
        }

        // Endpoints take effect only in manual mode: set them before the mode turns manual, and
        // leave manual mode before they change.
        const bool endpointsFirst = target.isManual();
        // Example: going from manual to none applies the base first, so mode reads none before
        // hosts and ports change; going to manual applies hosts and ports first.
        if (!endpointsFirst && changed[0])
            g_settings_apply(base);
        for (int i = 1; i < kSchemaCount; ++i) {
            if (changed[size_t(i)])
                g_settings_apply(session.settings(kindAt(i)));
        }
        if (endpointsFirst && changed[0])
            g_settings_apply(base);
    }
    // dconf writes asynchronously: wait until its service has stored the batch (or refused it).
    if (usedDefault)
        g_settings_sync();

    // The read-back builds a new Session, so a change that never reached storage shows up as a
    // difference.
    const TorGnomeProxyState stored = read();
    // A key that still differs throws notStored naming the first such key, including one changed
    // by another writer in between.
    if (stored != target)
        fail(FailureKind::notStored,
             QStringLiteral("the GNOME settings did not take the change of ") + firstDifference(target, stored));
}
