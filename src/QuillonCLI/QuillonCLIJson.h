#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The JSON form of the tool's answers: compact, keys in ascending order,
// non-ASCII text as UTF-8, every "/" written as "\/" and every control
// character (C0, DEL, C1) as its "\u" escape, as is every character that
// turns a line around or breaks it (see TaviTerminalText::actsOnTheLine).
namespace QuillonCLIJson {

QByteArray encode(const QJsonObject &object);

// Strict readers for the answers' fields: a missing key or a value of
// another JSON type gives no value.
std::optional<bool> boolean(const QJsonObject &object, const QString &key);
std::optional<qint64> integer(const QJsonObject &object, const QString &key);
std::optional<QString> string(const QJsonObject &object, const QString &key);

} // namespace QuillonCLIJson
