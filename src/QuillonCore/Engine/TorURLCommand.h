#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// A verb of the product's quillon:// URL scheme.
class TorURLCommand
{
public:
    enum Kind { Connect, Disconnect, Toggle, NewIdentity, Country, Open };

    static TorURLCommand connect() { return TorURLCommand(Connect); }
    static TorURLCommand disconnect() { return TorURLCommand(Disconnect); }
    static TorURLCommand toggle() { return TorURLCommand(Toggle); }
    static TorURLCommand newIdentity() { return TorURLCommand(NewIdentity); }
    static TorURLCommand country(const QString &code) { return TorURLCommand(Country, code); }
    static TorURLCommand open() { return TorURLCommand(Open); }

    Kind kind() const { return m_kind; }
    // "AUTO" or two upper-case letters; only for Country.
    QString code() const { return m_code; }

    bool operator==(const TorURLCommand &other) const = default;

    // The command a URL asks for, or nothing for anything not understood.
    static std::optional<TorURLCommand> parse(const QUrl &url);

private:
    explicit TorURLCommand(Kind kind, const QString &code = {}) : m_kind(kind), m_code(code) {}

    Kind m_kind;
    QString m_code;
};
