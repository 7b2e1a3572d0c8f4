#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Writes one compact JSON object with its keys in the order they are added
// (QJsonObject would sort them). Absent optionals are left out, never null.
// A non-finite double cannot be written; the writer then reports failure and
// the caller writes nothing.
class TaviJsonObjectWriter
{
public:
    TaviJsonObjectWriter &string(const char *key, const QString &value);
    TaviJsonObjectWriter &integer(const char *key, qint64 value);
    TaviJsonObjectWriter &number(const char *key, double value);
    TaviJsonObjectWriter &boolean(const char *key, bool value);
    TaviJsonObjectWriter &null(const char *key);
    TaviJsonObjectWriter &date(const char *key, const QDateTime &value);
    TaviJsonObjectWriter &strings(const char *key, const QStringList &values);
    TaviJsonObjectWriter &integers(const char *key, const QList<qint32> &values);
    // `objectText` is the output of another writer's `finish()`.
    TaviJsonObjectWriter &object(const char *key, const QByteArray &objectText);
    TaviJsonObjectWriter &objects(const char *key, const QList<QByteArray> &objectTexts);

    TaviJsonObjectWriter &string(const char *key, const std::optional<QString> &value);
    TaviJsonObjectWriter &integer(const char *key, const std::optional<qint64> &value);
    TaviJsonObjectWriter &number(const char *key, const std::optional<double> &value);
    TaviJsonObjectWriter &object(const char *key, const std::optional<QByteArray> &objectText);

    // A part the caller could not produce (a nested record that failed):
    // the whole object then fails.
    void markFailed() { m_failed = true; }

    // The finished object, or nothing when a value could not be written.
    std::optional<QByteArray> finish() const;

    static QByteArray quoted(const QString &text);

private:
    void key(const char *key);

    QByteArray m_body;
    bool m_failed = false;
};
